# configure_file at build time, for a file made at build time (the translated metadata):
#   cmake -DIN=... -DOUT=... -DGRADE_WORDS=... -DPROJECT_VERSION=... -P Configure.cmake
configure_file(${IN} ${OUT} @ONLY)
