// The bytes of a site listing in each of its three formats: a plain text
// file, a printer listing and an HTML page of links. Pure functions: the
// caller opens the target, chooses the sites and writes what these return.
//
// Every piece is a run of whole lines, each ending in CR LF; an empty result
// means nothing is written.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_form.h"
#include "sites/site.h"

namespace listing {

enum class ListingFormat { kTextFile, kPrinter, kHtml };

// "textfile", "prn" or "html", compared exactly. Any other name is no format:
// such a listing writes nothing at all.
std::optional<ListingFormat> ParseListingFormat(std::string_view name);

// Widths of the site fields a listing line is made from; shorter texts given
// to ListingLine are padded with spaces, longer ones cut.
inline constexpr size_t kListingNameWidth = 32;
inline constexpr size_t kListingAddressWidth = 60;

// Column widths of a printer listing: the numeric readings of the
// SiteNamePrintWidth and AddressPrintWidth settings, kept unrounded because
// the rule under the heading is as long as their sum rounded after adding.
// Each use of a width rounds it (halves to even). A rounded count that is
// negative or beyond 32767 (the old program's longest text) leaves out the
// line that needs it.
struct PrintWidths {
  double name = 25;
  double address = 54;
};

// The widths from the two setting texts; an empty text stands for its default
// ("25", "54"). Any other text is read as a number, so "abc" and " " give 0.
PrintWidths ReadPrintWidths(std::string_view name_text, std::string_view address_text);

// The lines before the first site. The widths matter to kPrinter only.
std::string ListingHeader(ListingFormat format, const PrintWidths& widths);
// The same for a listing of sites of `layout`: the HTML page of a long-field
// file's sites is in UTF-8 and says so in a line of its own after "<HTML>";
// every other header is the same for both layouts.
std::string ListingHeader(ListingFormat format, const PrintWidths& widths, sites::Layout layout);

// The line of one site, from its name and address fields as stored (padded
// with spaces). kHtml takes both without their trailing spaces and escapes
// them (see HtmlText); an address with a scheme other than http, https, ftp
// and mailto (platform::HasHarmlessScheme) is no link: the line is "<Li>",
// the name, " (", the address and ")". kPrinter gives no line when a width
// is negative.
std::string ListingLine(ListingFormat format, std::string_view name, std::string_view address,
                        const PrintWidths& widths);
// The same line added to the end of `out`: a listing of thousands of sites
// then costs no allocation per line.
void AppendListingLine(ListingFormat format, std::string_view name, std::string_view address,
                       const PrintWidths& widths, std::string& out);
void AppendListingLine(ListingFormat format, std::string_view name, std::string_view address,
                       const PrintWidths& widths, std::pmr::string& out);

// The line of one site of a long-field file, from its whole name and
// address (UTF-8 in NFC):
//   kTextFile: UTF-8, the name in 32 columns and the address in 60, each cut
//     by the width it takes on a terminal and padded with spaces
//     (AppendUtf8Column);
//   kPrinter: code page 437 (AppendPrinterColumn), the name in W1 columns
//     and the address in W2, where a width beyond what its field can ever
//     take (two columns a character) gives that and no more; no line for a
//     negative width, as for DOS sites;
//   kHtml: both fields whole, in UTF-8 with the references of
//     AppendHtmlUtf8, under the same rule of harmless schemes as DOS sites.
std::string LongListingLine(ListingFormat format, std::string_view name, std::string_view address,
                            const PrintWidths& widths);
void AppendLongListingLine(ListingFormat format, std::string_view name, std::string_view address,
                           const PrintWidths& widths, std::pmr::string& out);

// The lines after the last site.
std::string ListingFooter(ListingFormat format);

// The form a listing is written in: the text file format to a file takes
// the TextFiles setting `setting`; a printer, the HTML page (plain ASCII with
// character references) and no format at all keep the DOS form.
platform::TextForm ListingFileForm(std::optional<ListingFormat> format, bool to_printer,
                                   platform::TextForm setting);

}  // namespace listing
