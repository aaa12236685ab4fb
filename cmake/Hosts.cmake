# The outside services' hosts, fixed at build time. The default profile points
# every host at the sandbox services on loopback, so the client does its whole
# job out of the box; a release build passes the real hosts on the command line.
set(VEXO_HOST_DEFAULTS
  CloudApiHost        127.0.0.1:18081
  PassportHost        127.0.0.1:18443
  OfflineCaptchaHost  127.0.0.1:18082
  PortalHost          127.0.0.1:18083
  PlayApiHost         127.0.0.1:18084
  NoticeHost          127.0.0.1:18085
  TvHost              127.0.0.1:18086
  ProviderHost1       127.0.0.1:18091
  ProviderHost2       127.0.0.1:18092
  ProviderHost3       127.0.0.1:18093
  ProviderHost4       127.0.0.1:18094
  ProviderHost5       127.0.0.1:18095
  BulletinUrl         http://127.0.0.1:18087/update/bulletin.html
  VendorSite          Vexo)
list(LENGTH VEXO_HOST_DEFAULTS n)
math(EXPR last "${n} - 1")
set(VEXO_HOST_NAMES)
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET VEXO_HOST_DEFAULTS ${i} key)
  list(GET VEXO_HOST_DEFAULTS ${j} value)
  set(VEXO_${key} "${value}" CACHE STRING "Host constant ${key}")
  list(APPEND VEXO_HOST_NAMES ${key})
endforeach()
set(VEXO_HOSTS_HEADER ${CMAKE_BINARY_DIR}/generated/app/hosts.h)
configure_file(${CMAKE_CURRENT_LIST_DIR}/hosts.h.in ${VEXO_HOSTS_HEADER} @ONLY)
add_library(vexo_hosts INTERFACE)
target_include_directories(vexo_hosts INTERFACE ${CMAKE_BINARY_DIR}/generated)

# The sandbox's admin API (requests log, reset, scripted answers): not a host
# of the client, but fixed too, so that tests under Wine can reach it.
set(VEXO_SANDBOX_ADMIN_PORT 18080 CACHE STRING "Port of the sandbox's admin API")
