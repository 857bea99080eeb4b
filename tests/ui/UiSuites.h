/*
 * Factories for the window test suites, each making a fresh QtTest object that main picks by name.
 */
#pragma once
#include <QObject>
#include <memory>

namespace ostv::test {

std::unique_ptr<QObject> MakeCodecTest();
std::unique_ptr<QObject> MakeMainWindowTest();
std::unique_ptr<QObject> MakeConfigurationDialogTest();
std::unique_ptr<QObject> MakeConnectionDialogTest();
std::unique_ptr<QObject> MakeRepairDialogTest();
std::unique_ptr<QObject> MakeAboutDialogTest();
std::unique_ptr<QObject> MakeGameDirectoryPickerTest();
std::unique_ptr<QObject> MakeWindowDescriptionsTest();

}  // namespace ostv::test
