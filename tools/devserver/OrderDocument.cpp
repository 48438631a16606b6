/*
 * Builds two sample documents for an order entirely in memory: a one-page PDF of five objects and
 * an HTML page, both showing the order number over one shared caption. The PDF is written front to
 * back, because its cross-reference table needs the byte position of each object. The inserted
 * texts are a number and a fixed caption without special characters, so neither format needs
 * escaping.
 */
#include "OrderDocument.h"

#include <cstdio>
#include <vector>

namespace {

constexpr const char* caption = "Documento de ejemplo del servidor local de Velko";

}

std::string orderDocumentPdf(long long orderNumber)
{
    const std::string title = "Pedido " + std::to_string(orderNumber);
    const std::string text = "BT /F1 24 Tf 72 770 Td (" + title + ") Tj /F1 12 Tf 0 -32 Td (" + caption + ") Tj ET\n";
    // The position in this vector gives the object number, so references such as "4 0 R" depend on
    // the order here.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        // Taken before appending, so the first offset is 9, the length of the "%PDF-1.4" line with
        // its newline.
        offsets.push_back(pdf.size());
        pdf += std::to_string(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    // The cross-reference table: each entry exactly 20 bytes.
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

std::string orderDocumentPage(long long orderNumber)
{
    const std::string title = "Pedido " + std::to_string(orderNumber);
    return "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title
        + "</h1><p>" + caption + "</p></body></html>\n";
}
