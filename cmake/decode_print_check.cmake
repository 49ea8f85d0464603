# Prints the screen from the headless program, then reads the job back with
# decode_print: the tool must accept what the program sends, count the jobs
# of a file and refuse a file that is no job. Run as: cmake -DHEADLESS=... -DDECODE=... -DWORK=... -P this file
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/print.script" "key 112\nwait 4\nkey 112\nwait 4\nkey 27\n")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "VOLTARIX_SCRIPT=${WORK}/print.script"
          "VOLTARIX_PRINTER=${WORK}/job.pcl" "XDG_STATE_HOME=${WORK}/state" "${HEADLESS}"
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "voltarix-headless ended with ${status}")
endif()
file(SIZE "${WORK}/job.pcl" size)
if(NOT size EQUAL 41631)
  message(FATAL_ERROR "the laser job has ${size} bytes, not 41631")
endif()

execute_process(COMMAND "${DECODE}" "${WORK}/job.pcl" -o "${WORK}/job.png" RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/job.png")
  message(FATAL_ERROR "decode_print refused the job (${status})")
endif()

execute_process(COMMAND "${DECODE}" "${WORK}/job.pcl" -o "${WORK}/none.png" --job 2
                RESULT_VARIABLE status ERROR_VARIABLE message)
if(NOT status EQUAL 1 OR NOT message MATCHES "only 1 job")
  message(FATAL_ERROR "decode_print should find one job only: ${status} ${message}")
endif()
execute_process(COMMAND "${DECODE}" "${WORK}/print.script" -o "${WORK}/none.png"
                RESULT_VARIABLE status ERROR_VARIABLE message)
if(NOT status EQUAL 1 OR NOT message MATCHES "not a print job")
  message(FATAL_ERROR "decode_print should refuse a file that is no job: ${status} ${message}")
endif()
