# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE): CPack and every
# tool it runs see the sources' time as SOURCE_DATE_EPOCH. strip then writes it into a
# Windows program's header instead of the time of the day; makensis and the archives
# CPack writes take it too.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_SORVALE_SOURCE_DATE_EPOCH}")
