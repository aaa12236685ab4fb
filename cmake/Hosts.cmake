# The outside services' hosts, fixed at build time. The default profile points
# every host at the sandbox services on loopback, so the client does its whole
# job out of the box; a release build passes the real hosts on the command line.
# The sandbox's ports count up from one base. A developer who runs two
# checkouts' tests at once gives each its own base (VEXO_PORT_BASE in the
# environment at the first configure), so their sandboxes never meet.
if(DEFINED ENV{VEXO_PORT_BASE})
  set(vexo_port_base_default $ENV{VEXO_PORT_BASE})
else()
  set(vexo_port_base_default 18080)
endif()
set(VEXO_SANDBOX_PORT_BASE ${vexo_port_base_default} CACHE STRING "First of the sandbox's loopback ports")
function(vexo_port var offset)
  math(EXPR p "${VEXO_SANDBOX_PORT_BASE} + ${offset}")
  set(${var} ${p} PARENT_SCOPE)
endfunction()
foreach(pair cloud:1 captcha:2 portal:3 playapi:4 notice:5 tv:6 bulletin:7
        p1:11 p2:12 p3:13 p4:14 p5:15 passport:363)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 offset)
  vexo_port(port_${name} ${offset})
endforeach()
set(VEXO_HOST_DEFAULTS
  CloudApiHost        127.0.0.1:${port_cloud}
  PassportHost        127.0.0.1:${port_passport}
  OfflineCaptchaHost  127.0.0.1:${port_captcha}
  PortalHost          127.0.0.1:${port_portal}
  PlayApiHost         127.0.0.1:${port_playapi}
  NoticeHost          127.0.0.1:${port_notice}
  TvHost              127.0.0.1:${port_tv}
  ProviderHost1       127.0.0.1:${port_p1}
  ProviderHost2       127.0.0.1:${port_p2}
  ProviderHost3       127.0.0.1:${port_p3}
  ProviderHost4       127.0.0.1:${port_p4}
  ProviderHost5       127.0.0.1:${port_p5}
  BulletinUrl         http://127.0.0.1:${port_bulletin}/update/bulletin.html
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
set(VEXO_SANDBOX_ADMIN_PORT ${VEXO_SANDBOX_PORT_BASE} CACHE STRING "Port of the sandbox's admin API")

# The sandbox's misbehaving servers (tools/sandbox/hostile_lab.h), for tests of
# the request routine's bounds under Wine.
math(EXPR vexo_hostile_port "${VEXO_SANDBOX_PORT_BASE} + 40")
set(VEXO_SANDBOX_HOSTILE_PORT ${vexo_hostile_port} CACHE STRING "Port of the sandbox's misbehaving servers")
