# The recovery journal (src/io/journal.h) through the real programs: its
# routes (offer, Yes, No, clean ends, vtxtool recover), its failures (a
# read-only folder, a damaged file, a full disk), and kill -9 at random
# moments with the recovered circuit compared to the last version recorded.
# VOLTARIX_KILL_TRIALS sets how many kills (a few dozen here; by hand, 1000).
set(VOLTARIX_KILL_TRIALS 30 CACHE STRING "kill -9 trials of the journal test")
if(TARGET voltarix-headless AND TARGET vtxtool)
  foreach(name routes failures)
    add_test(NAME journal_${name}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/journal/${name}.sh $<TARGET_FILE:voltarix-headless> $<TARGET_FILE:vtxtool>)
    set_tests_properties(journal_${name} PROPERTIES TIMEOUT 300)
  endforeach()
  add_test(NAME journal_kill_recover
    COMMAND ${PROJECT_SOURCE_DIR}/tests/journal/kill_recover.sh $<TARGET_FILE:voltarix-headless> $<TARGET_FILE:vtxtool>
            ${VOLTARIX_KILL_TRIALS})
  set_tests_properties(journal_kill_recover PROPERTIES TIMEOUT 600)
endif()

# The window program under Xvfb, killed with SIGKILL while real key events
# arrive (the tools are those desktop.cmake looks for).
set(VOLTARIX_DESKTOP_KILL_TRIALS 5 CACHE STRING "SIGKILL trials of the window program's journal test")
if(TARGET voltarix AND TARGET vtxtool AND VOLTARIX_XVFB AND VOLTARIX_XDOTOOL)
  add_test(NAME desktop_journal_kill_xvfb
    COMMAND ${PROJECT_SOURCE_DIR}/tests/desktop/journal_kill_xvfb.sh $<TARGET_FILE:voltarix> $<TARGET_FILE:vtxtool>
            ${PROJECT_SOURCE_DIR}/assets/VOLTARIX.BMP ${VOLTARIX_DESKTOP_KILL_TRIALS})
  set_tests_properties(desktop_journal_kill_xvfb PROPERTIES TIMEOUT 300)
endif()

# No test may write into the user's own journal, and no journal left by one
# test may ask a recovery question in another: every script that starts a
# program gives it a journal folder of its own (XDG_STATE_HOME); this is the
# net under any that does not.
get_property(VOLTARIX_ALL_TESTS DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY TESTS)
foreach(test ${VOLTARIX_ALL_TESTS})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state/${test}")
endforeach()
