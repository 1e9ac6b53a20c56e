# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build folder configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh
# does both) makes dialgleaner_VERSION_ARCH.deb from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dialgleaner)
set(CPACK_PACKAGE_VENDOR Marrowfen)
set(CPACK_PACKAGE_CONTACT "Marrowfen <${DIALGLEANER_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find phone numbers in documents")
set(CPACK_PACKAGE_DESCRIPTION [=[
Dialgleaner finds the phone numbers in documents: PDF files above all, and
text, HTML, office documents, pictures, mail and archives. Each number found
is listed with the file, page and line it came from; scanned pages are read
with text recognition, and files that cannot be read are listed with the
reason.

The package holds the window (dialgleaner) and its command-line twin
(dialgleaner-cli), which writes plain lines, JSON lines, CSV or tab-separated
tables for scripts. Documents are parsed in separate reader processes, so a
damaged file cannot take the program down.]=])
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DIALGLEANER_METAINFO_SITE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Run time, beyond the libraries the programs link: pdftotext reads documents whose pages show less than they hold;
# without the English recognition data, scanned pages are reported unreadable.
# The reader worker runs antiword and unrtf for Word 97-2003 and Rich Text documents.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "poppler-utils, antiword, unrtf")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS tesseract-ocr-eng)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
