# bench-render-targets: the cost of the off-screen passes of one frame on the
# GL the machine has (context switch, clear, copy into the texture, composite).
add_executable(bench-render-targets ${CMAKE_CURRENT_LIST_DIR}/render_targets.cpp)
target_link_libraries(bench-render-targets PRIVATE nocturne benchmark::benchmark)
set_target_properties(bench-render-targets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
