# Writes the seed corpora with SEEDER and SYNC_SEEDER into FOLDER and replays them through
# the fuzz targets (built as replayers); fails when any step does.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/scenes ${FOLDER}/productions ${FOLDER}/track-files ${FOLDER}/inline-tracks
     ${FOLDER}/editor-messages)
execute_process(COMMAND ${SEEDER} ${FOLDER}/scenes ${FOLDER}/productions RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make-seeds failed: ${result}")
endif()
execute_process(COMMAND ${SYNC_SEEDER} ${FOLDER}/track-files ${FOLDER}/inline-tracks ${FOLDER}/editor-messages
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make-sync-seeds failed: ${result}")
endif()
foreach(kind SCENE:scenes PRODUCTION:productions TRACK_FILE:track-files INLINE_TRACKS:inline-tracks
             EDITOR_MESSAGE:editor-messages)
  string(REPLACE ":" ";" pair ${kind})
  list(GET pair 0 program)
  list(GET pair 1 folder)
  file(GLOB inputs ${FOLDER}/${folder}/*)
  execute_process(COMMAND ${${program}} ${inputs} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${${program}} failed on the ${folder} seeds: ${result}")
  endif()
endforeach()
