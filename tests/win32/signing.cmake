# A build of the Windows packages signed with a certificate, as a release is: a throwaway
# self-signed code-signing certificate, made here, in a PKCS#12 file with a password; the
# windows preset configured with it (SORVALE_SIGNING_PFX) and built, the packages made
# with the password in the environment only. osslsigncode must accept the signatures (SHA-256)
# of the two programs in the zip and in the setup, of the setup, and of the uninstaller it
# installs (under Wine, in a prefix of its own). The password must be in no file the build
# wrote. And the unsigned build's programs (BUILD_DIR's) carry no signature at all.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(RANDOM LENGTH 24 password)
set(ENV{SORVALE_SIGNING_PASSWORD} "${password}")

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

run("making the certificate" ${OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 2
    -subj "/CN=Sorvale signing test" -addext "extendedKeyUsage=codeSigning"
    -addext "keyUsage=critical,digitalSignature" -keyout "${WORK}/key.pem" -out "${WORK}/cert.pem")
run("making the PKCS#12 file" ${OPENSSL} pkcs12 -export -in "${WORK}/cert.pem"
    -inkey "${WORK}/key.pem" -passout env:SORVALE_SIGNING_PASSWORD -out "${WORK}/signing.pfx")

# The windows preset, in a folder of its own; the programs only.
set(build "${WORK}/build")
run("configuring" ${CMAKE_COMMAND} --preset windows -S "${SOURCE_DIR}" -B "${build}"
    -DBUILD_TESTING=OFF -DSORVALE_SIGNING_PFX=${WORK}/signing.pfx)
if(NOT out MATCHES "signed with ${WORK}/signing.pfx")
    message(FATAL_ERROR "configuring did not say it signs:\n${out}")
endif()
run("building" ${CMAKE_COMMAND} --build "${build}" --parallel 4)
# (Both of its generators, ZIP and NSIS, as configured: a list would not pass through run().)
run("cpack" ${CPACK} -B "${WORK}/packages" --config "${build}/CPackConfig.cmake")

# The password is in none of the files the build and CPack wrote.
file(GLOB_RECURSE written "${build}/*" "${WORK}/packages/*")
foreach(file ${written})
    file(STRINGS "${file}" hits REGEX "${password}")
    if(hits)
        message(FATAL_ERROR "the password is written in ${file}")
    endif()
endforeach()

set(name sorvale-${VERSION}-win64)
set(unpacked "${WORK}/zip")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${WORK}/packages/${name}.zip"
                WORKING_DIRECTORY "${unpacked}")

# Installed by the setup under Wine, in a prefix of this test's.
set(prefix "${WORK}/wine")
set(wine ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 WINEDEBUG=-all WINEPREFIX=${prefix}
    WINEDLLOVERRIDES=winemenubuilder.exe,mscoree,mshtml=d ${WINE64})
# Made by its first program, which must end before another runs; no display is needed.
run("the Wine prefix" ${wine} reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix} ${WINESERVER} -w)
run("the setup" ${wine} "${WORK}/packages/${name}.exe" /S /CurrentUser /D=C:\\Signed)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix} ${WINESERVER} -w)
set(installed "${prefix}/drive_c/Signed")

foreach(file "${unpacked}/sorvale.exe" "${unpacked}/sorvale-cli.exe"
             "${WORK}/packages/${name}.exe" "${installed}/Uninstall.exe"
             "${installed}/sorvale.exe" "${installed}/sorvale-cli.exe")
    execute_process(COMMAND ${OSSLSIGNCODE} verify -CAfile "${WORK}/cert.pem" -in "${file}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0 OR NOT out MATCHES "Message digest algorithm *: SHA256"
       OR NOT out MATCHES "Subject: /CN=Sorvale signing test")
        message(FATAL_ERROR "osslsigncode verify ${file} (${status}):\n${out}")
    endif()
    message(STATUS "signed, SHA-256: ${file}")
endforeach()
# The signed downloads' sums are those of the signed files.
file(STRINGS "${WORK}/packages/sorvale-${VERSION}-SHA256SUMS.txt" sums)
file(SHA256 "${WORK}/packages/${name}.exe" setup_sum)
if(NOT sums MATCHES "${setup_sum}  ${name}.exe")
    message(FATAL_ERROR "the sums' file does not have the signed setup's sum: ${sums}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix} ${WINESERVER} -k)

# Without a certificate, nothing is signed.
foreach(program ui/win32/sorvale.exe cli/sorvale-cli.exe)
    execute_process(COMMAND ${OSSLSIGNCODE} extract-signature -in "${BUILD_DIR}/${program}"
                            -out "${WORK}/unsigned.sig"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
        message(FATAL_ERROR "the unsigned build's ${program} has a signature")
    endif()
    file(REMOVE "${WORK}/unsigned.sig")
endforeach()
file(REMOVE_RECURSE "${WORK}")
