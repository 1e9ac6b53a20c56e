#pragma once

class Form1;

// What the buttons under the results list do: save the results as a padded text file or comma-delimited, copy them
// to the clipboard, and the two kinds of guidance. Each function is the whole work of one button's handler, with the
// handler's error trap; the window keeps only the wiring.
namespace ResultsOut {

// "Save Results As Text File".
void saveAsText(Form1& window);

// "Save As Comma Delimited".
void saveAsCommaDelimited(Form1& window);

// "Copy Results To Clipboard".
void copyToClipboard(Form1& window);

// "Help".
void showHelp(Form1& window);

// "Format Phone Number Results".
void openFormatPage(Form1& window);

} // namespace ResultsOut
