# Readies the Wine prefix that the Windows build's tests run in: Wine's null display driver,
cmake_policy(VERSION 3.25)
# so that windows work without any display, and the classic fonts that Windows has (Wine's
# own MS Sans Serif and Tahoma).
string(REPLACE "|" ";" run "${RUN}")
execute_process(COMMAND ${run} reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Cannot set up the Wine prefix ${PREFIX}: ${status}")
endif()
# Without them the windows are laid out in whatever font is left, and a test of the layout
# would fail for a reason that has nothing to do with the program: stop here and say so.
set(fonts /usr/share/wine/fonts/sserife.fon /usr/share/wine/fonts/tahoma.ttf
          /usr/share/wine/fonts/tahomabd.ttf)
foreach(font IN LISTS fonts)
    if(NOT EXISTS "${font}")
        message(FATAL_ERROR "Wine's font ${font} is missing: install the package fonts-wine "
                            "(scripts/deps.sh fonts-wine).")
    endif()
endforeach()
file(COPY ${fonts} DESTINATION "${PREFIX}/drive_c/windows/Fonts")
# The next program starts with the new settings.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${WINESERVER} -w)
