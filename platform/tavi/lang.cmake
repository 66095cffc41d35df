# The tavi language (platform/tavi/lang): lexer, parser, code generator, instruction list,
# virtual machine, the language's value operations and built-ins, the compiler's entry points,
# definitions and inline code, and the script-aware parser helpers.
list(APPEND TAVI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lang/builtins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/codegen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/compiler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/diag.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/helpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/language.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/lexer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/opcodes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/parser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/proto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/value.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/vm.cpp
)
