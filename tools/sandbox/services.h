// The services the sandbox plays, one per host constant of the client.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "sandbox/service.h"

namespace vexo::sandbox {

std::vector<std::unique_ptr<Service>> MakeServices();

// The build-time value of a host constant, by its name; empty when unknown.
std::string_view HostConstantValue(std::string_view constant);

// The port of a host constant's address ("127.0.0.1:18081",
// "http://127.0.0.1:18087/update/bulletin.html"); 0 when it names none.
int PortOfHostConstant(std::string_view address);

}  // namespace vexo::sandbox
