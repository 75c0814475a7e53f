# lv_optional_part(<switch> <package> <what>): whether to build a part that
# needs <package>, from the switch's AUTO / ON / OFF. Sets <switch>_ENABLED.
# AUTO builds it when the package is found and says so either way; ON
# requires the package; OFF (or any false value) leaves the part out.
function(lv_optional_part switch package what)
  set(value "${${switch}}")
  set(enabled OFF)
  if(value STREQUAL "AUTO")
    find_package(${package} QUIET)
    if(${package}_FOUND)
      set(enabled ON)
    else()
      message(STATUS "${package} not found: ${what} will not be built (${switch}=ON asks for it)")
    endif()
  elseif(value)
    find_package(${package} REQUIRED)
    set(enabled ON)
  endif()
  set(${switch}_ENABLED ${enabled} PARENT_SCOPE)
endfunction()
