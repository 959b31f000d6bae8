# bench-effects: ms of each built-in effect at 1024 x 512 and 1024 x 768 beside a plain copy
# pass of the same size, and a typical shader layer at scales 1 and 0.5.
add_executable(bench-effects ${CMAKE_CURRENT_LIST_DIR}/effects.cpp)
target_link_libraries(bench-effects PRIVATE nocturne)
set_target_properties(bench-effects PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
