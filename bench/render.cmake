# bench-render: one renderer pass over a generated 200,000-triangle scene
# beside an empty pass (clear and copy) on a 1024 x 512 render target.
add_executable(bench-render ${CMAKE_CURRENT_LIST_DIR}/render_scene.cpp)
target_link_libraries(bench-render PRIVATE nocturne benchmark::benchmark)
set_target_properties(bench-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
