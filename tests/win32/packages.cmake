# Makes the Windows packages with CPack and tries them under Wine as a user would: the zip's
# contents; a silent install with its files, shortcut, resources and Add/Remove Programs
# entry; an upgrade into another folder; setup over read-only programs; setup and uninstall
# while the program runs (both must fail and change nothing); and an uninstall that leaves
# nothing behind.
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" run "${RUN}")
string(REPLACE "|" ";" check_resources "${CHECK_RESOURCES}")
set(name sorvale-${VERSION}-win64)
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CPACK} -G "ZIP;NSIS" -B "${WORK}" --config "${BUILD_DIR}/CPackConfig.cmake"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/${name}.zip" OR NOT EXISTS "${WORK}/${name}.exe")
    message(FATAL_ERROR "cpack failed (${status}):\n${out}")
endif()

# The sums of both downloads, beside them.
file(STRINGS "${WORK}/sorvale-${VERSION}-SHA256SUMS.txt" sums)
file(SHA256 "${WORK}/${name}.exe" setup_sum)
file(SHA256 "${WORK}/${name}.zip" zip_sum)
if(NOT sums STREQUAL "${setup_sum}  ${name}.exe;${zip_sum}  ${name}.zip" AND
   NOT sums STREQUAL "${zip_sum}  ${name}.zip;${setup_sum}  ${name}.exe")
    message(FATAL_ERROR "sorvale-${VERSION}-SHA256SUMS.txt holds: ${sums}")
endif()

# The zip: the programs, and the README and licence as text files Notepad reads.
set(unpacked "${WORK}/zip")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${WORK}/${name}.zip" WORKING_DIRECTORY "${unpacked}")
file(GLOB listing RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT listing)
if(NOT listing STREQUAL "LICENSE.txt;README.txt;sorvale-cli.exe;sorvale.exe")
    message(FATAL_ERROR "the zip holds: ${listing}")
endif()
foreach(text README.txt LICENSE.txt)
    file(READ "${unpacked}/${text}" bytes HEX)
    string(REGEX MATCHALL "0a" lf "${bytes}")
    string(REGEX MATCHALL "0d0a" crlf "${bytes}")
    list(LENGTH lf lfs)
    list(LENGTH crlf crlfs)
    if(lfs EQUAL 0 OR NOT lfs EQUAL crlfs)
        message(FATAL_ERROR "${text} has ${lfs} line ends, ${crlfs} of them CR LF")
    endif()
endforeach()
file(STRINGS "${unpacked}/LICENSE.txt" licence LIMIT_COUNT 3)
if(NOT licence MATCHES "MIT License.*The Sorvale developers")
    message(FATAL_ERROR "LICENSE.txt begins: ${licence}")
endif()

# The setup program describes itself, as the programs do (Properties > Details).
file(STRINGS "${WORK}/${name}.exe" details ENCODING UTF-16LE
     REGEX "^(LegalCopyright|ProductVersion|The Sorvale developers|Copyright).*")
foreach(wanted LegalCopyright ProductVersion "The Sorvale developers")
    if(NOT details MATCHES "${wanted}")
        message(FATAL_ERROR "the setup program's version resource lacks ${wanted}: ${details}")
    endif()
endforeach()

# The setup program's manifest, as Windows' loader reads it, and its icon. makensis writes the
# manifest with an identity of its own, so its version is not the setup's.
execute_process(COMMAND ${check_resources} --foreign-identity "${WORK}/${name}.exe"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the setup program's resources (${status}): ${out}")
endif()

# Runs a Windows program and waits for every program of the prefix to end.
function(wine)
    execute_process(COMMAND ${run} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${WINESERVER} -w)
    set(status ${status} PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
endfunction()
set(key "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sorvale")
set(old_key "HKLM\\Software\\Sorvale")
set(default_dir "${PREFIX}/drive_c/Program Files/Sorvale")
set(other_dir "${PREFIX}/drive_c/Other")
set(files sorvale.exe sorvale-cli.exe README.txt LICENSE.txt Uninstall.exe)

# What of ours is in the Start Menu: the folder and what is in it.
function(start_menu_entries result)
    file(GLOB_RECURSE found LIST_DIRECTORIES true "${PREFIX}/drive_c/ProgramData/*"
         "${PREFIX}/drive_c/users/*")
    list(FILTER found INCLUDE REGEX "/Start Menu/Programs/Sorvale(/|$)")
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

function(expect_installed dir)
    foreach(file ${files})
        if(NOT EXISTS "${dir}/${file}")
            message(FATAL_ERROR "${ARGN}: not installed: ${dir}/${file}")
        endif()
    endforeach()
    start_menu_entries(links)
    list(FILTER links INCLUDE REGEX "/Sorvale/Sorvale\\.lnk$")
    if(NOT links)
        message(FATAL_ERROR "${ARGN}: no Start Menu shortcut")
    endif()
endfunction()

# The Add/Remove Programs entry: each value with its type.
function(expect_entry location)
    wine(reg query "${key}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "no Add/Remove Programs entry")
    endif()
    set(values
        "DisplayName|REG_SZ|Sorvale"
        "DisplayVersion|REG_SZ|${VERSION}"
        "Publisher|REG_SZ|The Sorvale developers"
        "DisplayIcon|REG_SZ|${location}\\sorvale.exe"
        "InstallLocation|REG_SZ|${location}"
        "UninstallString|REG_SZ|\"${location}\\Uninstall.exe\""
        "QuietUninstallString|REG_SZ|\"${location}\\Uninstall.exe\" /S"
        "NoModify|REG_DWORD|0x1"
        "NoRepair|REG_DWORD|0x1")
    foreach(row ${values})
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 value)
        list(GET row 1 type)
        list(GET row 2 data)
        string(REGEX MATCH "    ${value}    ([A-Z_]+)    ([^\r\n]*)" found "${out}")
        if(NOT CMAKE_MATCH_1 STREQUAL type OR NOT CMAKE_MATCH_2 STREQUAL data)
            message(FATAL_ERROR "${value}: wanted ${type} ${data}, found '${found}' in:\n${out}")
        endif()
    endforeach()
    # About the size of the two programs, in KiB.
    string(REGEX MATCH "    EstimatedSize    REG_DWORD    0x([0-9a-f]+)" found "${out}")
    math(EXPR size "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
    if(NOT found OR size LESS 1000 OR size GREATER 20000)
        message(FATAL_ERROR "EstimatedSize: '${found}'")
    endif()
endfunction()

function(expect_no_old_key)
    wine(reg query "${old_key}")
    if(status EQUAL 0)
        message(FATAL_ERROR "${old_key} is there")
    endif()
endfunction()

# What an earlier run of this test may have left in the prefix.
wine(reg delete "${key}" /f)
file(REMOVE_RECURSE "${default_dir}" "${other_dir}")

# 1. A silent install over what an older setup left: its key goes.
wine(reg add "${old_key}" /ve /d "C:\\Program Files\\Sorvale" /f)
wine("${WORK}/${name}.exe" /S)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installer exited ${status}")
endif()
expect_installed("${default_dir}" "install")
expect_entry("C:\\Program Files\\Sorvale")
expect_no_old_key()
wine("C:\\Program Files\\Sorvale\\sorvale-cli.exe" --version)
if(NOT out MATCHES "sorvale-cli ${VERSION}")
    message(FATAL_ERROR "the installed sorvale-cli.exe says: ${out}")
endif()

# 1b. Through the setup's pages, keeping every default: "Run Sorvale" on the last page
# starts it. (Wine has no taskbar, so this is the direct start, not the one through
# Explorer that Windows gets: see the release checklist.)
wine("${SETUP_PROBE}" "Z:${WORK}/${name}.exe")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "through the setup's pages: setup_probe exited ${status} "
                        "(3 no setup, 4 it did not end, 5 Sorvale did not start)")
endif()
expect_installed("${default_dir}" "through the pages")
expect_entry("C:\\Program Files\\Sorvale")

# 2. An upgrade into another folder: the first folder goes.
wine("${WORK}/${name}.exe" /S /D=C:\\Other)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the upgrade exited ${status}")
endif()
expect_installed("${other_dir}" "upgrade")
expect_entry("C:\\Other")
if(EXISTS "${default_dir}")
    file(GLOB left "${default_dir}/*")
    message(FATAL_ERROR "the upgrade left the first folder behind: ${left}")
endif()

# 3. A program file held for a moment (a virus scanner reading it) is waited out, not taken
# for a running Sorvale: the setup goes on.
file(REMOVE "${WORK}/held")
execute_process(COMMAND ${run} start "${HOLD_PROBE}" C:\\Other\\sorvale.exe r "Z:${WORK}/held" 1500
                OUTPUT_FILE "${WORK}/hold.log" ERROR_FILE "${WORK}/hold.log")
foreach(tries RANGE 100)
    if(EXISTS "${WORK}/held")
        break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(NOT EXISTS "${WORK}/held")
    message(FATAL_ERROR "the probe did not hold C:\\Other\\sorvale.exe")
endif()
wine("${WORK}/${name}.exe" /S /D=C:\\Other)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "with sorvale.exe held for a moment, the setup exited ${status}")
endif()
expect_installed("${other_dir}" "after a brief hold")
expect_entry("C:\\Other")

# 4. Read-only program files are not taken for running programs: setup goes on over them.
# (Windows refuses to open them for writing, which the check must not take for a running
# program; Wine run as root does not refuse, so the release checklist has the case too.)
wine(attrib +r C:\\Other\\sorvale.exe)
wine(attrib +r C:\\Other\\sorvale-cli.exe)
wine(attrib C:\\Other\\sorvale.exe)
if(NOT out MATCHES "R.*sorvale\\.exe")
    message(FATAL_ERROR "sorvale.exe was not made read-only: ${out}")
endif()
wine("${WORK}/${name}.exe" /S /D=C:\\Other)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "over read-only programs, the setup exited ${status}")
endif()
expect_installed("${other_dir}" "over read-only programs")
expect_entry("C:\\Other")

# 5. While the program runs, neither setup nor uninstall touches anything. (The uninstaller
# runs in place with _?= so that its exit code is its own.)
# A read-only program stays read-only: the check takes the attribute off for a moment only.
wine(attrib +r C:\\Other\\sorvale-cli.exe)
# Its output to a file, not a pipe: execute_process would wait for the program to end.
execute_process(COMMAND ${run} start C:\\Other\\sorvale.exe OUTPUT_FILE "${WORK}/start.log"
                ERROR_FILE "${WORK}/start.log")
# Once its file cannot be opened for writing, the program runs as far as the setup can tell.
execute_process(COMMAND ${run} "${HOLD_PROBE}" C:\\Other\\sorvale.exe busy RESULT_VARIABLE busy)
if(NOT busy EQUAL 0)
    message(FATAL_ERROR "C:\\Other\\sorvale.exe was not seen running (${busy})")
endif()
execute_process(COMMAND ${run} "${WORK}/${name}.exe" /S RESULT_VARIABLE setup_status)
execute_process(COMMAND ${run} C:\\Other\\Uninstall.exe /S _?=C:\\Other
                RESULT_VARIABLE uninstall_status)
execute_process(COMMAND ${run} taskkill /f /im sorvale.exe OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${WINESERVER} -w)
if(NOT setup_status EQUAL 2 OR NOT uninstall_status EQUAL 2)
    message(FATAL_ERROR "with the program running, setup exited ${setup_status} and uninstall "
                        "${uninstall_status}; both should fail with 2")
endif()
expect_installed("${other_dir}" "while running")
expect_entry("C:\\Other")
wine(attrib C:\\Other\\sorvale-cli.exe)
if(NOT out MATCHES "R.*sorvale-cli\\.exe")
    message(FATAL_ERROR "setup and uninstall gave up but made sorvale-cli.exe writable: ${out}")
endif()

# 6. Uninstalled, read-only programs too: nothing of ours is left, and the user's own file
# stays where it was.
file(WRITE "${other_dir}/List of items D-Grade.txt" "mine\r\n")
wine(attrib +r C:\\Other\\sorvale.exe)
wine(C:\\Other\\Uninstall.exe /S)
foreach(file ${files})
    if(EXISTS "${other_dir}/${file}")
        message(FATAL_ERROR "left behind: ${other_dir}/${file}")
    endif()
endforeach()
if(NOT EXISTS "${other_dir}/List of items D-Grade.txt")
    message(FATAL_ERROR "the user's own file was removed")
endif()
file(REMOVE_RECURSE "${other_dir}")
start_menu_entries(links)
if(links)
    message(FATAL_ERROR "shortcut left behind: ${links}")
endif()
wine(reg query "${key}")
if(status EQUAL 0)
    message(FATAL_ERROR "the Add/Remove Programs entry is still there")
endif()
expect_no_old_key()
