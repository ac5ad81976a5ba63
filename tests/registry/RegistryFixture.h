// A fresh pair of registry databases in a temporary folder for each test, reached through the layer's
// environment variables; the machine database can be made read-only as a normal user sees it.
#pragma once
#include "Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        userDb = dir.filePath("user/registry.db");
        machineDb = dir.filePath("machine/registry.db");
        qputenv(platform::Registry::UserDbVariable, QFile::encodeName(userDb));
        qputenv(platform::Registry::MachineDbVariable, QFile::encodeName(machineDb));
        qunsetenv(platform::Registry::MachineReadOnlyVariable);
        platform::Registry::reset();
    }
    void TearDown() override {
        platform::Registry::reset();
        qunsetenv(platform::Registry::UserDbVariable);
        qunsetenv(platform::Registry::MachineDbVariable);
        qunsetenv(platform::Registry::MachineReadOnlyVariable);
    }
    // From now on the machine database opens read-only, as for a user who may not write it.
    void machineReadOnly() {
        qputenv(platform::Registry::MachineReadOnlyVariable, "1");
        platform::Registry::reset();
    }
    QTemporaryDir dir;
    QString userDb, machineDb;
};
