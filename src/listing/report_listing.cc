#include "listing/report_listing.h"

#include "listing/column_text.h"
#include "listing/html_text.h"

namespace listing {

namespace {

constexpr char kTitle[] = "Password Report";
constexpr char kHeading[] = "Finding    No.  Name Of Site                Detail";
constexpr size_t kRuleLength = 78;

}  // namespace

std::string ReportLineInCp437(const PasswordReport& report, const ReportLine& line) {
  if (report.layout != sites::Layout::kLong) return line.text;
  std::string out;
  AppendPrinterText(line.text, out);
  return out;
}

std::string ReportListingText(ListingFormat format, const PasswordReport& report) {
  const bool utf8 = report.layout == sites::Layout::kLong && format != ListingFormat::kPrinter;
  std::vector<std::string> lines = {ReportSummary(report)};
  if (!report.breach_note.empty()) lines.push_back(report.breach_note);
  lines.emplace_back();
  lines.emplace_back(kHeading);
  lines.emplace_back(kRuleLength, '-');
  for (const ReportLine& line : report.lines)
    lines.push_back(utf8 ? line.text : ReportLineInCp437(report, line));

  std::string text;
  if (format == ListingFormat::kHtml) {
    // A long-field file's page is UTF-8, as its site listing's is.
    text = "<HTML>\r\n<HEAD>" + std::string(utf8 ? "<META charset=\"UTF-8\">" : "") + "<TITLE>" +
           std::string(kTitle) + "</TITLE></HEAD>\r\n<BODY>\r\n<H1>" + kTitle +
           "</H1>\r\n<PRE>\r\n";
    for (const std::string& line : lines) {
      if (utf8) {
        AppendHtmlUtf8(line, text);
      } else {
        AppendHtmlText(line, text);
      }
      text += "\r\n";
    }
    return text + "</PRE>\r\n</BODY>\r\n</HTML>\r\n";
  }
  text = "\r\n\r\n" + std::string(kTitle) + "\r\n\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + (format == ListingFormat::kPrinter ? "\f\r\n" : "\r\n\r\n");
}

}  // namespace listing
