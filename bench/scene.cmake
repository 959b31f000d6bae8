# bench-scene: scene loading throughput beside a plain copy of the bytes, and
# key evaluation by binary search versus the walk. Built into the build root.
add_executable(bench-scene ${CMAKE_CURRENT_LIST_DIR}/scene_load.cpp)
target_link_libraries(bench-scene PRIVATE nocturne_scene benchmark::benchmark)
set_target_properties(bench-scene PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
