# The hardening Debian asks of packaged programs: position-independent
# executables, fortified C library calls, stack protection and a read-only
# relocation table bound at start-up. _FORTIFY_SOURCE needs optimisation, so
# it is given to the optimised build types only, and not to sanitizer
# builds, whose own checks cover those calls and do not mix well with it.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)
if(NOT LV_SANITIZE)
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=3>)
endif()
