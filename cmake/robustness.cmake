# Failure tests on the real headless program, as separate processes: the
# termination signals, the backup failing at exit, and shell-special names on
# the command line. (The in-process failure tests are tests/robustness_test.cpp.)
if(TARGET voltarix-headless)
  foreach(name signals backup_write_fails shell_names keeping_work saves_know_their_file backups)
    add_test(NAME robustness_${name}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/robustness/${name}.sh $<TARGET_FILE:voltarix-headless>)
    set_tests_properties(robustness_${name} PROPERTIES TIMEOUT 120)
  endforeach()
endif()
