# rewrite-scenes: saves scene files again with new content, for scripts/reload-hitch.sh (the
# player's frame gaps while every scene and a layer row reload). Built into the build root.
add_executable(rewrite-scenes ${CMAKE_CURRENT_LIST_DIR}/rewrite_scenes.cpp)
target_link_libraries(rewrite-scenes PRIVATE nocturne_scene)
set_target_properties(rewrite-scenes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
