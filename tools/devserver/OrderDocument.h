#pragma once
// What the local server answers at the address it gives an order's document: a one-page PDF that
// names the order, or for ".html" the same as a page. No real server's layout, only something a
// viewer opens.
#include <string>

std::string orderDocumentPdf(long long orderNumber);
std::string orderDocumentPage(long long orderNumber);
