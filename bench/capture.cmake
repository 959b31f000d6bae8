# bench-capture: frames per second of demo-capture's path (PBO read-back, ring of frames,
# ffmpeg) beside rendering alone over the same timeline stretch, and beside a serial capture.
# A timing program that prints its figures; run it from the build root (next to data/).
add_executable(bench-capture ${CMAKE_CURRENT_LIST_DIR}/capture_throughput.cpp)
target_link_libraries(bench-capture PRIVATE capture_core)
set_target_properties(bench-capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
