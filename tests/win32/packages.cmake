# Makes the Windows packages with CPack and tries them under Wine as a user would: the zip's
# contents and its readme; an upgrade of what the earlier, all-users-only setup installed,
# with its files, shortcut, resources, App Paths, PATH and Add/Remove Programs entry; an
# upgrade into another folder; setup over read-only programs; setup and uninstall while the
# program runs (both must fail and change nothing); an uninstall that leaves nothing
# behind; then the same for the current user alone, beside an install for all users, and
# sorvale-cli found by its name from a new console.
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
# The readme is the one for Windows users: a screen or two, of this version, naming the
# downloads as they are called and the sums' file as it is made; nothing of building.
file(STRINGS "${unpacked}/README.txt" readme)
list(LENGTH readme readme_lines)
list(GET readme 0 title)
string(STRIP "${title}" title)
if(NOT title STREQUAL "Sorvale ${VERSION} for Windows" OR readme_lines GREATER 100)
    message(FATAL_ERROR "README.txt: ${readme_lines} lines, the first '${title}'")
endif()
foreach(wanted "certutil -hashfile ${name}.exe SHA256" "sorvale-${VERSION}-SHA256SUMS.txt"
               "sorvale-cli /?" "-o FILE" "LICENSE.txt")
    string(FIND "${readme}" "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "README.txt does not say '${wanted}'")
    endif()
endforeach()
foreach(unwanted "./" "cmake" "Debian" "@")
    string(FIND "${readme}" "${unwanted}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "README.txt says '${unwanted}', which is not for Windows users")
    endif()
endforeach()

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

# The folders and keys of each mode: "all" (all users: HKLM, Program Files, the system's
# PATH) and "user" (the current user: HKCU, %LOCALAPPDATA%\Programs, the user's PATH).
wine(cmd /c echo %LOCALAPPDATA%)
string(STRIP "${out}" local_app_data)
if(NOT local_app_data MATCHES "^C:\\\\")
    message(FATAL_ERROR "no %LOCALAPPDATA%: '${out}'")
endif()
set(uninstall "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sorvale")
set(app_paths "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths")
set(all_root HKLM)
set(all_location "C:\\Program Files\\Sorvale")
set(all_environment "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment")
set(all_start_menu "${PREFIX}/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs")
set(user_root HKCU)
set(user_location "${local_app_data}\\Programs\\Sorvale")
set(user_environment "HKCU\\Environment")
wine(cmd /c echo %APPDATA%)
string(STRIP "${out}" app_data)
string(REPLACE "\\" "/" app_data "${app_data}")
string(REPLACE "C:/" "${PREFIX}/drive_c/" app_data "${app_data}")
set(user_start_menu "${app_data}/Microsoft/Windows/Start Menu/Programs")
foreach(mode all user)
    string(REPLACE "\\" "/" dir "${${mode}_location}")
    string(REPLACE "C:/" "${PREFIX}/drive_c/" ${mode}_dir "${dir}")
endforeach()
set(old_key "HKLM\\Software\\Sorvale")
set(other_dir "${PREFIX}/drive_c/Other")
set(files sorvale.exe sorvale-cli.exe README.txt LICENSE.txt Uninstall.exe)

# What of ours is in the Start Menu, of every user: shortcuts and folders.
function(start_menu_entries result)
    file(GLOB_RECURSE found LIST_DIRECTORIES true "${PREFIX}/drive_c/ProgramData/*"
         "${PREFIX}/drive_c/users/*")
    list(FILTER found INCLUDE REGEX "/Start Menu/Programs/Sorvale(/|\\.lnk$|$)")
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

function(expect_installed mode dir)
    foreach(file ${files})
        if(NOT EXISTS "${dir}/${file}")
            message(FATAL_ERROR "${ARGN}: not installed: ${dir}/${file}")
        endif()
    endforeach()
    # The readme is the zip's.
    file(SHA256 "${dir}/README.txt" installed)
    file(SHA256 "${unpacked}/README.txt" zipped)
    if(NOT installed STREQUAL zipped)
        message(FATAL_ERROR "${ARGN}: the installed README.txt is not the zip's")
    endif()
    # One shortcut, straight in the mode's Programs, that says what it starts.
    set(link "${${mode}_start_menu}/Sorvale.lnk")
    if(NOT EXISTS "${link}")
        message(FATAL_ERROR "${ARGN}: no Start Menu shortcut ${link}")
    endif()
    file(STRINGS "${link}" said ENCODING UTF-16LE)
    if(NOT said MATCHES "Lists the items of one grade from an item data file")
        message(FATAL_ERROR "${ARGN}: the shortcut has no description: ${said}")
    endif()
    if(EXISTS "${${mode}_start_menu}/Sorvale")
        message(FATAL_ERROR "${ARGN}: the earlier setup's Start Menu folder is still there")
    endif()
endfunction()

# The values of a key in FOUND, as reg prints them, with their type: "NAME|TYPE|DATA" rows.
function(expect_values out)
    foreach(row ${ARGN})
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 value)
        list(GET row 1 type)
        list(GET row 2 data)
        string(REGEX REPLACE "([()])" "\\\\\\1" pattern "${value}") # "(Default)"
        string(REGEX MATCH "    ${pattern}    ([A-Z_]+)    ([^\r\n]*)" found "${out}")
        if(NOT CMAKE_MATCH_1 STREQUAL type OR NOT CMAKE_MATCH_2 STREQUAL data)
            message(FATAL_ERROR "${value}: wanted ${type} ${data}, found '${found}' in:\n${out}")
        endif()
    endforeach()
endfunction()

# The Add/Remove Programs entry and the App Paths of MODE: each value with its type; the
# uninstaller told its mode; no contact or link, none having been configured.
function(expect_entry mode location)
    wine(reg query "${${mode}_root}\\${uninstall}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "no Add/Remove Programs entry in ${${mode}_root}")
    endif()
    if(mode STREQUAL "all")
        set(flag /AllUsers)
    else()
        set(flag /CurrentUser)
    endif()
    expect_values("${out}"
        "DisplayName|REG_SZ|Sorvale"
        "DisplayVersion|REG_SZ|${VERSION}"
        "Publisher|REG_SZ|The Sorvale developers"
        "DisplayIcon|REG_SZ|${location}\\sorvale.exe"
        "InstallLocation|REG_SZ|${location}"
        "UninstallString|REG_SZ|\"${location}\\Uninstall.exe\" ${flag}"
        "QuietUninstallString|REG_SZ|\"${location}\\Uninstall.exe\" ${flag} /S"
        "NoModify|REG_DWORD|0x1"
        "NoRepair|REG_DWORD|0x1")
    if(out MATCHES "Contact|URLInfoAbout|example")
        message(FATAL_ERROR "a contact or link that was not configured:\n${out}")
    endif()
    # About the size of the two programs, in KiB.
    string(REGEX MATCH "    EstimatedSize    REG_DWORD    0x([0-9a-f]+)" found "${out}")
    math(EXPR size "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
    if(NOT found OR size LESS 1000 OR size GREATER 20000)
        message(FATAL_ERROR "EstimatedSize: '${found}'")
    endif()
    foreach(program sorvale sorvale-cli)
        wine(reg query "${${mode}_root}\\${app_paths}\\${program}.exe")
        expect_values("${out}" "(Default)|REG_SZ|${location}\\${program}.exe"
                               "Path|REG_SZ|${location}")
    endforeach()
endfunction()

# The PATH of MODE, as the registry holds it: in `path`, with its type in `path_type`.
function(read_path mode)
    wine(reg query "${${mode}_environment}" /v Path)
    string(REGEX MATCH "    Path    ([A-Z_]+)    ([^\r\n]*)" found "${out}")
    set(path_type "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(path "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# MODE's PATH is BEFORE with LOCATION (if not empty) once at its end, kept REG_EXPAND_SZ.
function(expect_path mode before location)
    read_path(${mode})
    set(wanted "${before}")
    if(location)
        set(wanted "${before};${location}")
    endif()
    if(NOT path STREQUAL wanted OR NOT path_type STREQUAL "REG_EXPAND_SZ")
        message(FATAL_ERROR "${${mode}_environment} Path is ${path_type} '${path}', "
                            "not REG_EXPAND_SZ '${wanted}'")
    endif()
endfunction()

function(expect_no_old_key)
    wine(reg query "${old_key}")
    if(status EQUAL 0)
        message(FATAL_ERROR "${old_key} is there")
    endif()
endfunction()

# Nothing of MODE's is left: its entry, App Paths, the folder in its PATH. The user's own
# file in DIR stays.
function(expect_uninstalled mode dir)
    foreach(file ${files})
        if(EXISTS "${dir}/${file}")
            message(FATAL_ERROR "left behind: ${dir}/${file}")
        endif()
    endforeach()
    if(EXISTS "${${mode}_start_menu}/Sorvale.lnk")
        message(FATAL_ERROR "shortcut left behind: ${${mode}_start_menu}/Sorvale.lnk")
    endif()
    foreach(key "${uninstall}" "${app_paths}\\sorvale.exe" "${app_paths}\\sorvale-cli.exe")
        wine(reg query "${${mode}_root}\\${key}")
        if(status EQUAL 0)
            message(FATAL_ERROR "${${mode}_root}\\${key} is still there")
        endif()
    endforeach()
endfunction()

# What an earlier run of this test may have left in the prefix; the user's PATH with an
# entry that names a variable, as Windows keeps it.
foreach(mode all user)
    wine(reg delete "${${mode}_root}\\${uninstall}" /f)
    wine(reg delete "${${mode}_root}\\${app_paths}\\sorvale.exe" /f)
    wine(reg delete "${${mode}_root}\\${app_paths}\\sorvale-cli.exe" /f)
    file(REMOVE_RECURSE "${${mode}_dir}" "${${mode}_start_menu}/Sorvale"
         "${${mode}_start_menu}/Sorvale.lnk")
endforeach()
file(REMOVE_RECURSE "${other_dir}")
# (Not through wine(), whose arguments are a list: a PATH would come apart at its ";".)
function(write_path mode value)
    execute_process(COMMAND ${run} reg add "${${mode}_environment}" /v Path /t REG_EXPAND_SZ
                            /d "${value}" /f OUTPUT_QUIET ERROR_QUIET)
endfunction()
set(user_path "C:\\Tools;%USERPROFILE%\\bin")
write_path(user "${user_path}")
# The system's PATH as Wine made it, without what an earlier run may have left in it.
read_path(all)
set(entries "${path}")
list(FILTER entries EXCLUDE REGEX "Sorvale|Other")
list(JOIN entries ";" system_path)
write_path(all "${system_path}")
read_path(all)
if(NOT path STREQUAL system_path OR NOT path MATCHES "%SystemRoot%")
    message(FATAL_ERROR "the system's PATH, before: '${path}', not '${system_path}'")
endif()

# 1. What the earlier setup installed (for all users only, a Start Menu folder, the older
# setups' key), upgraded by a silent install: for all users, as it was.
execute_process(COMMAND ${CPACK} -G NSIS -B "${WORK}/earlier" --config "${BUILD_DIR}/CPackConfig.cmake"
                        -D "CPACK_MODULE_PATH=${EARLIER_SETUP}" -D CPACK_PACKAGE_FILE_NAME=earlier
                        -D CPACK_POST_BUILD_SCRIPTS=
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/earlier/earlier.exe")
    message(FATAL_ERROR "cpack of the earlier setup failed (${status}):\n${out}")
endif()
wine("${WORK}/earlier/earlier.exe" /S)
if(NOT status EQUAL 0 OR NOT EXISTS "${all_start_menu}/Sorvale/Sorvale.lnk")
    message(FATAL_ERROR "the earlier setup exited ${status}")
endif()
wine(reg add "${old_key}" /ve /d "C:\\Program Files\\Sorvale" /f)
wine("${WORK}/${name}.exe" /S)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installer exited ${status}")
endif()
expect_installed(all "${all_dir}" "install over the earlier setup's")
expect_entry(all "${all_location}")
expect_no_old_key()
expect_path(all "${system_path}" "${all_location}")
expect_path(user "${user_path}" "")
wine("${all_location}\\sorvale-cli.exe" --version)
if(NOT out MATCHES "sorvale-cli ${VERSION}")
    message(FATAL_ERROR "the installed sorvale-cli.exe says: ${out}")
endif()

# 1b. Through the setup's pages, keeping every default: "Run Sorvale" on the last page
# starts it. (Wine has no taskbar, so this is the direct start, not the one through
# Explorer that Windows gets: see the release checklist.) The install stays for all users,
# and its folder is on the PATH once.
wine("${SETUP_PROBE}" "Z:${WORK}/${name}.exe")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "through the setup's pages: setup_probe exited ${status} "
                        "(3 no setup, 4 it did not end, 5 Sorvale did not start)")
endif()
expect_installed(all "${all_dir}" "through the pages")
expect_entry(all "${all_location}")
expect_path(all "${system_path}" "${all_location}")

# 1c. Found by its name through App Paths, as Run and "start" find it, with a PATH that
# does not lead to it. (Wine reads the App Paths of all users only; the current user's are
# checked as the registry holds them, and by hand: see the release checklist.)
file(REMOVE "${WORK}/by-app-path.txt")
wine(cmd /c "set PATH=C:\\windows\\system32&& start /wait /b sorvale-cli.exe -q -o Z:${WORK}/by-app-path.txt Z:${ITEMDATA}")
if(NOT EXISTS "${WORK}/by-app-path.txt")
    message(FATAL_ERROR "start sorvale-cli.exe did not find it through App Paths (${status}): ${out}")
endif()

# 2. An upgrade into another folder: the first folder goes.
wine("${WORK}/${name}.exe" /S /D=C:\\Other)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the upgrade exited ${status}")
endif()
expect_installed(all "${other_dir}" "upgrade")
expect_entry(all "C:\\Other")
if(EXISTS "${all_dir}")
    file(GLOB left "${all_dir}/*")
    message(FATAL_ERROR "the upgrade left the first folder behind: ${left}")
endif()
expect_path(all "${system_path}" "C:\\Other")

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
expect_installed(all "${other_dir}" "after a brief hold")
expect_entry(all "C:\\Other")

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
expect_installed(all "${other_dir}" "over read-only programs")
expect_entry(all "C:\\Other")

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
expect_installed(all "${other_dir}" "while running")
expect_entry(all "C:\\Other")
wine(attrib C:\\Other\\sorvale-cli.exe)
if(NOT out MATCHES "R.*sorvale-cli\\.exe")
    message(FATAL_ERROR "setup and uninstall gave up but made sorvale-cli.exe writable: ${out}")
endif()

# 6. Uninstalled, read-only programs too, by the uninstaller started in its folder (no mode
# given: its entry's): nothing of ours is left, the system's PATH is as it was, and the
# user's own file stays where it was.
file(WRITE "${other_dir}/List of items D-Grade.txt" "mine\r\n")
wine(attrib +r C:\\Other\\sorvale.exe)
wine(C:\\Other\\Uninstall.exe /S)
expect_uninstalled(all "${other_dir}")
if(NOT EXISTS "${other_dir}/List of items D-Grade.txt")
    message(FATAL_ERROR "the user's own file was removed")
endif()
file(REMOVE_RECURSE "${other_dir}")
start_menu_entries(links)
if(links)
    message(FATAL_ERROR "shortcut left behind: ${links}")
endif()
expect_no_old_key()
expect_path(all "${system_path}" "")

# 7. For the current user: what /S alone does on a machine without Sorvale. The user's PATH
# gets the folder at its end, its other entries kept as they were; a new console finds
# sorvale-cli by its name, and "/?" there is its help.
wine("${WORK}/${name}.exe" /S)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the install for the current user exited ${status}")
endif()
expect_installed(user "${user_dir}" "for the current user")
expect_entry(user "${user_location}")
expect_path(user "${user_path}" "${user_location}")
wine(reg query "HKLM\\${uninstall}")
if(status EQUAL 0 OR EXISTS "${all_dir}")
    message(FATAL_ERROR "the install for the current user installed for all users too")
endif()
wine(cmd /c "sorvale-cli --version")
if(NOT out MATCHES "^sorvale-cli ${VERSION}\r?\n")
    message(FATAL_ERROR "sorvale-cli by its name from a new console: ${out}")
endif()
wine(cmd /c "sorvale-cli /?")
if(NOT status EQUAL 0 OR NOT out MATCHES "Usage: sorvale-cli \\[OPTIONS\\] ITEMDATA")
    message(FATAL_ERROR "sorvale-cli /? (${status}): ${out}")
endif()

# 8. Again, an upgrade in place: one entry, the folder on the PATH once.
wine("${WORK}/${name}.exe" /S /CurrentUser)
expect_installed(user "${user_dir}" "upgrade for the current user")
expect_entry(user "${user_location}")
expect_path(user "${user_path}" "${user_location}")

# 9. Beside it, for all users (/AllUsers): both stand, each uninstalls alone, the other
# untouched; at the end both PATHs are what they were.
wine("${WORK}/${name}.exe" /S /AllUsers)
expect_installed(all "${all_dir}" "for all users beside the current user's")
expect_entry(all "${all_location}")
expect_path(all "${system_path}" "${all_location}")
expect_entry(user "${user_location}")
# (Not in place with _?=: NSIS takes that only unquoted, and this folder's name has a space.
# wine() waits for the copy the uninstaller runs.)
wine("${all_location}\\Uninstall.exe" /S)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "uninstalling for all users exited ${status}")
endif()
expect_uninstalled(all "${all_dir}")
expect_path(all "${system_path}" "")
expect_installed(user "${user_dir}" "after the install for all users went")
expect_entry(user "${user_location}")
expect_path(user "${user_path}" "${user_location}")
# As Settings > Apps runs it.
wine(reg query "HKCU\\${uninstall}" /v QuietUninstallString)
string(REGEX MATCH "REG_SZ    \"([^\"]+)\" (/CurrentUser /S)" found "${out}")
wine("${CMAKE_MATCH_1}" /CurrentUser /S)
if(NOT found OR NOT status EQUAL 0)
    message(FATAL_ERROR "the current user's uninstall ('${found}') exited ${status}")
endif()
expect_uninstalled(user "${user_dir}")
expect_path(user "${user_path}" "")
start_menu_entries(links)
if(links)
    message(FATAL_ERROR "shortcut left behind: ${links}")
endif()
