# bench-sync: evaluating a production's tracks at a frame, reading a large track file (a
# reload after the editor saves) and reading the editor's messages. Built into the build
# root.
add_executable(bench-sync ${CMAKE_CURRENT_LIST_DIR}/sync_tracks.cpp)
target_link_libraries(bench-sync PRIVATE nocturne_sync nocturne_timeline benchmark::benchmark)
set_target_properties(bench-sync PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
