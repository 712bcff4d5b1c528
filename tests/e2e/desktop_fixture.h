#pragma once

// The real program on a desktop session of its own (tests/support/desktop_session.h), with the
// QR service on the program's port, and what a screen reader reads of it through AT-SPI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/service_address.h"
#include "tests/support/desktop_session.h"
#include "tests/support/qr_service.h"
#include "tests/support/tool_session.h"

namespace qrlogo::test {

// One accessible as tests/e2e/atspi_probe.py prints it.
struct AccessibleLine {
    std::string role;
    std::string name;
    std::string description;
    std::string relations;
    std::string states;
    std::string text;  // what an edit box holds
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DesktopEndToEnd : public ::testing::Test {
protected:
    static constexpr int kAddLogoX = 284, kAddLogoY = 144;    // 按钮1
    static constexpr int kGenerateX = 284, kGenerateY = 192;  // 按钮2
    static constexpr int kEditX = 288, kEditY = 68;           // 编辑框1

    void SetUp() override {
        ASSERT_TRUE(m_session.Ok()) << m_session.Error();
        // The test runs in a network namespace of its own: the program's port is free for ours.
        m_service = std::make_unique<QrServiceProcess>(kServicePort);
        ASSERT_TRUE(m_service->Running()) << m_service->Error();
    }

    // Starts the program in the session under the locale, with the further environment given.
    // False when its window does not come up with the focus.
    bool StartTool(const std::string& language, std::vector<std::string> environment = {}) {
        environment.insert(environment.end(), m_session.Environment().begin(),
                           m_session.Environment().end());
        // The locale is LANG's alone, whatever the caller's own settings say.
        environment.push_back("LANG=" + language);
        environment.push_back("LC_ALL=");
        environment.push_back("LC_MESSAGES=");
        m_tool =
            std::make_unique<ToolSession>(ToolSession::Options{.program = QRLOGO_PROGRAM,
                                                               .environment = environment,
                                                               .display = &m_session.Display()});
        return m_tool->WaitForWindow();
    }
    ToolSession& Tool() { return *m_tool; }
    std::string ToolErrors() { return ReadText(m_tool->ErrorLog()); }

    // Runs tests/e2e/atspi_probe.py on the program: its output, one accessible or focus stop
    // a line.
    std::vector<std::string> ProbeLines(const std::string& arguments) {
        const std::string probe =
            std::string(std::getenv("QRLOGO_SOURCE_DIR")) + "/tests/e2e/atspi_probe.py";
        std::vector<std::string> lines;
        std::istringstream output(m_session.Run("/usr/bin/python3 " + probe + " " + arguments));
        for (std::string line; std::getline(output, line);) lines.push_back(line);
        return lines;
    }
    // Every accessible of the program's windows, depth first.
    std::vector<AccessibleLine> Tree() {
        std::vector<AccessibleLine> tree;
        for (const std::string& line :
             ProbeLines("tree " + std::to_string(m_tool->Process().Pid()))) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
            fields.resize(6);
            tree.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        }
        return tree;
    }

    DesktopSession m_session;
    std::unique_ptr<QrServiceProcess> m_service;
    std::unique_ptr<ToolSession> m_tool;
};

inline std::string Describe(const std::vector<AccessibleLine>& tree) {
    std::string all;
    for (const auto& a : tree) {
        all += a.role + " | " + a.name + " | " + a.description + " | " + a.relations + " | " +
               a.states + " | " + a.text + "\n";
    }
    return all;
}

}  // namespace qrlogo::test
