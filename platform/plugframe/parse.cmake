# The tokeniser, keyword tables and matcher, and the parser (Parse, ParseTavi).
list(APPEND PLUGFRAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/keyword.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/tokenizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/parse.cpp
)
