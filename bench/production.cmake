# bench-production: frame times of the whole production through demo-frame's code path on
# the headless driver, beside the floor of the same frames with every scene empty. A timing
# program that prints its figures; run it from the folder that holds data/ (the build root).
add_executable(bench-production ${CMAKE_CURRENT_LIST_DIR}/production_frames.cpp)
target_link_libraries(bench-production PRIVATE nocturne)
set_target_properties(bench-production PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
