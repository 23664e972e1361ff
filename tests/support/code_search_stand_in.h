#pragma once
// The program's code search replaced by a watching subclass of the test's own (counting its
// searches, say) for as long as this lives; it searches the same database, and the program's own
// search is back afterwards.
//
//   std::optional<testsupport::CodeSearchStandIn<CountingCodeSearch>> standIn;
//   standIn.emplace();                  // in SetUp, once the application's search exists
//   CountingCodeSearch* search = standIn->get();
//   standIn.reset();                    // in TearDown
#include <memory>

#include "core/globals.h"
#include "platform/components/code_search.h"

namespace testsupport {

template <class Search>
class CodeSearchStandIn {
public:
    CodeSearchStandIn()
        : m_real(gCodeSearch)
        , m_own(std::make_shared<Search>())
    {
        m_own->Connection = m_real->Connection;
        gCodeSearch = m_own;
    }
    ~CodeSearchStandIn() { gCodeSearch = m_real; }
    CodeSearchStandIn(const CodeSearchStandIn&) = delete;
    CodeSearchStandIn& operator=(const CodeSearchStandIn&) = delete;

    Search* get() const { return m_own.get(); }

private:
    std::shared_ptr<clsCodeSearch> m_real;
    std::shared_ptr<Search> m_own;
};

}  // namespace testsupport
