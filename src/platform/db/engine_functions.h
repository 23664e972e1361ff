#pragma once
// The server's built-in functions and text comparison, installed on every engine handle.
struct sqlite3;

namespace db {
class Connection;
void InstallEngineFunctions(sqlite3* handle, Connection* conn);
// The server's text comparison (text_order.h: case ignored, accents counting, trailing blanks
// ignored), with date texts compared as dates whatever their written form. Exposed for tests.
int CompareServerText(const char* a, int na, const char* b, int nb);
}  // namespace db
