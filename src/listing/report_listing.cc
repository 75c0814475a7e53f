#include "listing/report_listing.h"

#include "listing/html_text.h"

namespace listing {

namespace {

constexpr char kTitle[] = "Password Report";
constexpr char kHeading[] = "Finding    No.  Name Of Site                Detail";
constexpr size_t kRuleLength = 78;

}  // namespace

std::string ReportListingText(ListingFormat format, const PasswordReport& report) {
  std::vector<std::string> lines = {ReportSummary(report)};
  if (!report.breach_note.empty()) lines.push_back(report.breach_note);
  lines.emplace_back();
  lines.emplace_back(kHeading);
  lines.emplace_back(kRuleLength, '-');
  for (const ReportLine& line : report.lines) lines.push_back(line.text);

  std::string text;
  if (format == ListingFormat::kHtml) {
    text = "<HTML>\r\n<HEAD><TITLE>" + std::string(kTitle) + "</TITLE></HEAD>\r\n<BODY>\r\n<H1>" +
           kTitle + "</H1>\r\n<PRE>\r\n";
    for (const std::string& line : lines) text += HtmlText(line) + "\r\n";
    return text + "</PRE>\r\n</BODY>\r\n</HTML>\r\n";
  }
  text = "\r\n\r\n" + std::string(kTitle) + "\r\n\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + (format == ListingFormat::kPrinter ? "\f\r\n" : "\r\n\r\n");
}

}  // namespace listing
