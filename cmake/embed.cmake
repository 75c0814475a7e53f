# Turns a file into a C++ source holding its bytes (the built-in resource file).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR len "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "#include <cstddef>\n#include <string_view>\nnamespace tk {\nstatic const unsigned char kBytes[] = {${bytes} 0};\nstd::string_view BuiltinResourceText() { return {reinterpret_cast<const char*>(kBytes), ${len}}; }\n}\n")
