# Run by CPack after each package is made (CPACK_POST_BUILD_SCRIPTS), before it is copied
# to CPACK_PACKAGE_DIRECTORY: puts the SHA-256 sum of each download in
# sorvale-VERSION-SHA256SUMS.txt there, beside them, in the form sha256sum reads. The
# downloads are not signed; this is how a download is checked.
cmake_policy(VERSION 3.25)
set(sums "${CPACK_PACKAGE_DIRECTORY}/sorvale-${CPACK_PACKAGE_VERSION}-SHA256SUMS.txt")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${package}" NAME)
    set(lines "")
    if(EXISTS "${sums}")
        file(STRINGS "${sums}" lines)
        list(FILTER lines EXCLUDE REGEX "  ${name}$")
    endif()
    file(SHA256 "${package}" sum)
    list(APPEND lines "${sum}  ${name}")
    list(SORT lines COMPARE STRING)
    list(JOIN lines "\n" text)
    file(WRITE "${sums}" "${text}\n")
endforeach()
