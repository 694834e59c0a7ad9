# Checks that the shared library exports exactly the 24 names of its interface,
# undecorated. Run with -DLIBRARY=<path> -DNM=<nm>.
set(expected
  BXFrag_BaseLine BXFrag_RefineMatrix BXRemoveSpike BaseAdjust BaseMatch CalPeakSpace CubeFit ExpFit
  FFTSmooth FindStartEnd GaussFit_Float LineFit2 LineFit_Float MatchPivotBase PeakFindInNum
  QuadraticFit_Float QuadraticFit_Int RemoveSpike SelectBestData SimpBaseMatch Smooth_FastFFT
  WavemillBaseLine WavemillRefineBaseLine WavemillRefineMatrix)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
    if(NOT CMAKE_MATCH_1 STREQUAL "T")
      message(FATAL_ERROR "unexpected exported symbol: ${line}")
    endif()
    list(APPEND found "${CMAKE_MATCH_2}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "unexpected nm line: ${line}")
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported names differ\n  expected: ${expected}\n  found:    ${found}")
endif()
