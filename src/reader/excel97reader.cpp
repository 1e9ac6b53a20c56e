// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprogram.h"
#include "pagebuilder.h"
#include "readers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

#include <freexl.h>
#include <unistd.h>

using namespace ReaderProtocol;

namespace {

// Returns a cell's value as the sheet holds it, a number as the digits typed (as for the newer workbooks); "" for an
// empty cell.
std::string cellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE: {
            const double value = cell.value.double_value;
            char digits[32];
            // A whole number below 1e17 prints with "%.0f", so 42.0 gives "42" and not
            // "42.000000". Any other finite or infinite value takes "%.15g", up to 15 significant
            // digits, so 0.1 gives "0.1".
            const bool whole = std::isfinite(value) && std::fabs(value) < 1e17 && value == std::floor(value);
            std::snprintf(digits, sizeof digits, whole ? "%.0f" : "%.15g", value);
            return digits;
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            // FreeXL hands dates and times over as text, like the strings themselves. A null text
            // pointer gives "".
            return cell.value.text_value ? cell.value.text_value : "";
        default:
            return {};
    }
}

// Lets a unique_ptr close the workbook handle on every return after freexl_open has given one.
struct WorkbookClose
{
    void operator()(const void* handle) const { freexl_close(handle); }
};

} // namespace

ReadOutcome readExcel97Workbook(Source& source, const Request&, PageSink& sink)
{
    // FreeXL opens a path: the worker's own descriptor of the document, through /proc.
    const int fd = documentDescriptor(source);
    if (fd < 0)
        return {DocumentState::CannotOpen, errno ? errno : EIO};
    const void* opened = nullptr;
    // The /proc name reopens the document for FreeXL, so the worker's own descriptor is closed
    // right after the open returns.
    const int status = freexl_open(("/proc/self/fd/" + std::to_string(fd)).c_str(), &opened);
    ::close(fd);
    // Takes ownership before the status checks, so a handle left by a failed open is closed too.
    const std::unique_ptr<const void, WorkbookClose> workbook(opened);
    if (status == FREEXL_INSUFFICIENT_MEMORY)
        return {DocumentState::CannotOpen, ENOMEM};
    if (status != FREEXL_OK)
        return {DocumentState::Damaged};
    unsigned int protection = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        return {DocumentState::Locked};
    unsigned int sheets = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return {DocumentState::Damaged};

    if (!sink.open(sheets))
        return {};
    PageBuilder page;
    for (unsigned int sheet = 0; sheet < sheets; ++sheet) {
        if (!sink.beginPage())
            return {};
        const char* name = nullptr;
        // FreeXL numbers sheets with an unsigned short.
        if (freexl_get_worksheet_name(opened, static_cast<unsigned short>(sheet), &name) != FREEXL_OK)
            return {DocumentState::Damaged};
        page.startPart("sheet " + std::string(name ? name : ""));
        unsigned int rows = 0;
        unsigned short columns = 0;
        // When the sink does not want this page, rows and columns stay 0, so the row loop is
        // skipped. Only the sheet's part name then reaches endPage.
        if (sink.pageWanted()) {
            if (freexl_select_active_worksheet(opened, static_cast<unsigned short>(sheet)) != FREEXL_OK ||
                freexl_worksheet_dimensions(opened, &rows, &columns) != FREEXL_OK)
                return {DocumentState::Damaged};
        }
        // Each row is a line on the line of its row number, its cells that hold something joined by a tab.
        for (unsigned int row = 0; row < rows; ++row) {
            std::string line;
            bool first = true;
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(opened, row, column, &cell) != FREEXL_OK)
                    return {DocumentState::Damaged};
                const std::string text = cellText(cell);
                // Empty cells add no tab, so A1 "x", B1 empty and C1 "y" give "x\ty".
                if (cell.type == FREEXL_CELL_NULL)
                    continue;
                line += (first ? "" : "\t") + text;
                first = false;
            }
            // A row with no cells still ends a line, so line n of the page stays row n of the
            // sheet.
            page.append(line);
            page.endLine();
        }
        // A sink that refuses the page ends the read without an error.
        if (!sink.endPage(page.take()))
            return {};
    }
    return {};
}
