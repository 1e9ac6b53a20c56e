# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages: `cpack -G DEB` in a build folder configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh
# does both) makes two from the install rules' components: dialgleaner-cli (component cli: the command line, its
# reader worker and recognition module, its man page and completion), which needs neither Qt Widgets nor Qt Gui, and
# dialgleaner (component window: the window and what a desktop shows of it), which depends on the first.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dialgleaner)
set(CPACK_PACKAGE_VENDOR Marrowfen)
set(CPACK_PACKAGE_CONTACT "${DIALGLEANER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_COMPONENTS_ALL cli window)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The window's package depends on the command line's of the same version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_WINDOW_DEPENDS cli)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(DIALGLEANER_SITE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DIALGLEANER_SITE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME dialgleaner-cli)
set(CPACK_COMPONENT_CLI_DESCRIPTION [=[find phone numbers in documents (command line)
Dialgleaner finds the phone numbers in documents: PDF files above all, and
text, HTML, office documents, pictures, mail and archives. Each number found
is listed with the file, page and line it came from; scanned pages are read
with text recognition, and files that cannot be read are listed with the
reason.
.
This package holds dialgleaner-cli, which writes plain lines, JSON lines,
CSV or tab-separated tables for scripts, and needs no display. Documents are
parsed in separate reader processes, so a damaged file cannot take the
program down.]=])
# Without the recognition data, scanned pages are reported unreadable, and without the orientation data a page
# lying on its side is read more slowly and worse. pdftotext serves only --converter pdftotext, and the command line
# names its package when it is missing.
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "tesseract-ocr-eng, tesseract-ocr-osd")
# The reader worker runs antiword, unrtf and msgconvert for Word 97-2003 and Rich Text documents and Outlook messages
# (msgconvert needs Email::Address, which its package only recommends).
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "antiword, unrtf, libemail-outlook-message-perl, libemail-address-perl")
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS poppler-utils)

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME dialgleaner)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION [=[find phone numbers in documents
Dialgleaner finds the phone numbers in documents: PDF files above all, and
text, HTML, office documents, pictures, mail and archives. Each number found
is listed with the file, page and line it came from; scanned pages are read
with text recognition, and files that cannot be read are listed with the
reason.
.
This package holds the window (dialgleaner). Its results can be
de-duplicated, saved as text or comma-delimited files and copied to the
clipboard. The command line is in the package dialgleaner-cli.]=])
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS poppler-utils)

include(CPack)
