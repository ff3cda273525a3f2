# The Debian package (cpack -G DEB in a build folder): what cmake --install puts under the
# prefix, installed under /usr. Its dependencies are worked out by dpkg-shlibdeps from the
# shared libraries the program links, so they are exactly the runtime libraries it needs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orma)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "orma project <orma@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "airborne sound insulation of single-layer walls and floors, for teaching")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "orma computes the sound insulation R(f) of a single-layer wall or floor at 17 bands
from 100 to 4000 Hz, its surface density and limit frequency, the normative insulation
index, and the ratings Rw, C, Ctr (ISO 717-1) and STC (ASTM E413). It runs an interactive
dialogue in a terminal, draws the response against the normative curve, writes a report,
and computes walls, tables of walls and charts from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
