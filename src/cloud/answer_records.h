// The records of the cloud's JSON answers, read as JSON: every value of a row
// comes from one record, whole, so that a quote inside a name, a "%" or a
// record without some field cannot shift values between rows.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "web/text.h"

namespace vexo {

// One field of a record as the client's text (GBK): a string's value with the
// JSON escapes decoded and nothing else, or a number's digits. Empty when the
// record has no such field, or holds another kind of value there.
struct AnswerField {
  Text text;
  // False when the value held characters that GBK cannot carry: the text then
  // shows them as "?" and must never be sent back to name a file or task.
  bool exact = true;
};

using AnswerRecord = std::vector<AnswerField>;

// Every object of the answer that has a string field `fields[0]`, in the
// order of the answer (nested ones too), with its fields in the order asked
// for. Nothing when `utf8` (the answer's text in UTF-8) is not JSON.
std::optional<std::vector<AnswerRecord>> AnswerRecords(std::string_view utf8,
                                                       const std::vector<std::string_view>& fields);

// The members `fields` of the answer's outermost object, in the order asked
// for: the flat answers of the add request. Nothing when `gbk` (the answer as
// HttpFetchText gives it) is not a JSON object.
std::optional<AnswerRecord> GbkAnswerObject(std::string_view gbk, const std::vector<std::string_view>& fields);

// As AnswerRecords, for an answer held in GBK (as HttpFetchText gives it);
// no records when it is not JSON.
std::vector<AnswerRecord> GbkAnswerRecords(std::string_view gbk, const std::vector<std::string_view>& fields);

}  // namespace vexo
