# The tests' shared temporary folder, run by ctest around the whole suite (see
# tests/CMakeLists.txt): MODE=prepare empties and makes FOLDER before the first test;
# MODE=check after the last one fails, naming them, if the tests left anything in it.
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
elseif(MODE STREQUAL "check")
  file(GLOB left LIST_DIRECTORIES true "${FOLDER}/*" "${FOLDER}/.*")
  if(left)
    list(JOIN left "\n  " names)
    message(FATAL_ERROR "the tests left these behind in ${FOLDER}:\n  ${names}")
  endif()
else()
  message(FATAL_ERROR "MODE must be prepare or check")
endif()
