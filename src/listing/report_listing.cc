/*
 * Lays out a finished password report as one text, either a page of HTML or plain lines for a file
 * or printer. ReportListingText first gathers views of the lines, converting them through
 * ReportLineInCp437 where the printer needs it, and then wraps them for the format.
 */
#include "listing/report_listing.h"

#include "listing/column_text.h"
#include "listing/html_text.h"

namespace listing {

namespace {

constexpr char kTitle[] = "Password Report";
// Name Of Site starts at offset 16 and Detail at 44, matching the 16-character head, 26-column
// name and two spaces that password_report.cc puts in a line.
constexpr char kHeading[] = "Finding    No.  Name Of Site                Detail";
constexpr size_t kRuleLength = 78;

}  // namespace

std::pmr::string ReportLineInCp437(const PasswordReport& report, const ReportLine& line) {
  if (report.layout != sites::Layout::kLong) return line.text;
  std::pmr::string out(line.text.get_allocator());
  AppendPrinterText(line.text, out);
  return out;
}

std::pmr::string ReportListingText(ListingFormat format, const PasswordReport& report) {
  std::pmr::memory_resource* memory = report.lines.get_allocator().resource();
  // A DOS file's report stays in code page 437 in every format.
  const bool utf8 = report.layout == sites::Layout::kLong && format != ListingFormat::kPrinter;
  const std::string summary = ReportSummary(report);
  const std::string rule(kRuleLength, '-');
  std::pmr::vector<std::pmr::string> printer_lines(memory);
  // These are views, so the strings behind them have to outlive the loops that write them out.
  std::vector<std::string_view> lines = {summary};
  if (!report.breach_note.empty()) lines.push_back(report.breach_note);
  lines.insert(lines.end(), {std::string_view(), kHeading, rule});
  if (!utf8 && report.layout == sites::Layout::kLong) {
    printer_lines.reserve(report.lines.size());
    for (const ReportLine& line : report.lines)
      printer_lines.push_back(ReportLineInCp437(report, line));
    // The views are taken after the last push_back, since a growing vector would move the strings
    // under them.
    lines.insert(lines.end(), printer_lines.begin(), printer_lines.end());
  } else {
    for (const ReportLine& line : report.lines) lines.push_back(line.text);
  }

  std::pmr::string text(memory);
  if (format == ListingFormat::kHtml) {
    // A long-field file's page is UTF-8, as its site listing's is.
    text += "<HTML>\r\n<HEAD>";
    if (utf8) text += "<META charset=\"UTF-8\">";
    text += "<TITLE>";
    text += kTitle;
    text += "</TITLE></HEAD>\r\n<BODY>\r\n<H1>";
    text += kTitle;
    text += "</H1>\r\n<PRE>\r\n";
    for (const std::string_view line : lines) {
      if (utf8) {
        AppendHtmlUtf8(line, text);
      } else {
        AppendHtmlText(line, text);
      }
      text += "\r\n";
    }
    text += "</PRE>\r\n</BODY>\r\n</HTML>\r\n";
    return text;
  }
  text += "\r\n\r\n";
  text += kTitle;
  text += "\r\n\r\n";
  for (const std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  // The form feed ends the printer's page.
  text += format == ListingFormat::kPrinter ? "\f\r\n" : "\r\n\r\n";
  return text;
}

}  // namespace listing
