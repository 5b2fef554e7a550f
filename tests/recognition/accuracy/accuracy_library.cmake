# The recognition's accuracy measured as the report does it
# (bench/recognition_accuracy.cpp) and as the tests' floors hold it: pages
# recognised as File > Recognize recognises them, and their symbols paired
# with their truth. Included by the tests and by the benchmarks, whichever
# comes first makes the library.
if(NOT TARGET orvanta_recognition_accuracy)
  add_library(orvanta_recognition_accuracy STATIC
    ${CMAKE_CURRENT_LIST_DIR}/accuracy_pages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/accuracy_report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engraved_truth.cpp
    ${CMAKE_CURRENT_LIST_DIR}/golden_notes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/page_tally.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_recognition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognised_score.cpp
    ${CMAKE_CURRENT_LIST_DIR}/symbol_kinds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/symbol_matching.cpp
  )
  target_include_directories(orvanta_recognition_accuracy PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  # The program's File > Recognize run, its process services, its
  # score-to-MIDI link and its PDF conversion through Ghostscript.
  target_link_libraries(orvanta_recognition_accuracy PUBLIC orvanta_app_new_score orvanta_process
    orvanta_midi_conversion orvanta_midi_conversion_driver orvanta_images orvanta_ghostscript
    orvanta_vovdoc_core orvanta_store)
  # Harness code, as the tests' own: unoptimised in a sanitized build.
  if(ORVANTA_SANITIZE)
    orvanta_harness_options(orvanta_recognition_accuracy)
  endif()
endif()
