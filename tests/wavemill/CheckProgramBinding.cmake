# Checks that the program binds the signal-processing library at load time.
# Run with -DPROGRAM=<path> -DREADELF=<readelf>.
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
if(NOT listing MATCHES "\\(NEEDED\\)[^\n]*\\[libwavemill\\.so\\]")
  message(FATAL_ERROR "${PROGRAM} does not need libwavemill.so:\n${listing}")
endif()
