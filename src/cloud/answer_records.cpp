#include "cloud/answer_records.h"

#include <nlohmann/json.hpp>

#include "web/encoding.h"

namespace vexo {
namespace {

// Keeps the members of an object in the order of the answer.
using Json = nlohmann::ordered_json;

AnswerField FieldOf(const Json& value) {
  AnswerField field;
  if (value.is_string()) {
    const std::string& utf8 = value.get_ref<const std::string&>();
    field.text = Utf8TextToGbk(utf8);
    // A character outside GBK (or a zero byte) does not come back whole.
    field.exact = GbkToUtf8(field.text) == utf8;
  } else if (value.is_number()) {
    field.text = value.dump();
  }
  return field;
}

AnswerRecord FieldsOf(const Json& object, const std::vector<std::string_view>& fields) {
  AnswerRecord record;
  for (std::string_view name : fields) {
    const auto it = object.find(std::string(name));
    record.push_back(it == object.end() ? AnswerField{} : FieldOf(*it));
  }
  return record;
}

}  // namespace

std::optional<std::vector<AnswerRecord>> AnswerRecords(std::string_view utf8,
                                                       const std::vector<std::string_view>& fields) {
  // No exceptions: a broken answer is a discarded value.
  const Json answer = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
  if (answer.is_discarded()) return std::nullopt;
  std::vector<AnswerRecord> records;
  if (fields.empty()) return records;
  // Walked with a stack of our own, in document order: an answer nested
  // deeply must not exhaust the thread's stack.
  std::vector<const Json*> pending{&answer};
  while (!pending.empty()) {
    const Json& value = *pending.back();
    pending.pop_back();
    if (value.is_object()) {
      const auto counted = value.find(std::string(fields[0]));
      if (counted != value.end() && counted->is_string()) {
        records.push_back(FieldsOf(value, fields));
      }
    }
    if (value.is_structured())
      for (auto child = value.crbegin(); child != value.crend(); ++child) pending.push_back(&*child);
  }
  return records;
}

std::optional<AnswerRecord> GbkAnswerObject(std::string_view gbk, const std::vector<std::string_view>& fields) {
  const std::string utf8 = GbkToUtf8(gbk);
  const Json answer = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
  if (!answer.is_object()) return std::nullopt;
  return FieldsOf(answer, fields);
}

std::vector<AnswerRecord> GbkAnswerRecords(std::string_view gbk,
                                           const std::vector<std::string_view>& fields) {
  return AnswerRecords(GbkToUtf8(gbk), fields).value_or(std::vector<AnswerRecord>{});
}

}  // namespace vexo
