/*
 * Checks the module resource tables: registering them, finding a module by name or by address, and
 * getting, sizing and freeing resources. A resource is named by module handle, type and id, and
 * handle 0 stands for the program's own tables.
 */
#include "platform/cp/cp.h"

#include <gtest/gtest.h>

namespace {

const BYTE kLookup[] = {1, 2, 3, 4, 5};
const char kTemplate[] = "dialog";
// Each row gives type, id, data and size. The last one is an empty resource without data.
const CPRESOURCE kResources[] = {
    {256, 1, kLookup, sizeof kLookup},
    {5, 900, kTemplate, sizeof kTemplate},
    {5, 901, nullptr, 0},
};
// Uses the type and id of kTemplate with a size of 2 instead of 7, so the size tells which table
// answered.
const CPRESOURCE kProgram[] = {{5, 900, kLookup, 2}};

TEST(ModuleResources, FoundByHandleTypeAndIdAndFreedOncePerGet) {
    HMODULE hmod = 0, hmodAgain = 0, hmodByName = 0;
    ASSERT_EQ(CpRegisterModule("RESTEST", kResources, 3, &hmod), NO_ERROR);
    EXPECT_NE(hmod, 0u);
    // Registering the same table again under its name gives the same handle; another table under
    // that name is refused, whatever its case.
    ASSERT_EQ(CpRegisterModule("RESTEST", kResources, 3, &hmodAgain), NO_ERROR);
    EXPECT_EQ(hmodAgain, hmod);
    EXPECT_EQ(CpRegisterModule("restest", kProgram, 1, &hmodAgain), ERROR_DUPLICATE_NAME);
    ASSERT_EQ(DosQueryModuleHandle("restest", &hmodByName), NO_ERROR);
    EXPECT_EQ(hmodByName, hmod);
    EXPECT_EQ(DosQueryModuleHandle("NOSUCH", &hmodByName), ERROR_FILE_NOT_FOUND);
    // The tables live in this test program, so its code finds the first module registered
    // from it; code of the layer itself belongs to no module.
    HMODULE hmodByCode = 0;
    ASSERT_EQ(CpQueryModuleFromAddress(reinterpret_cast<const void*>(&kResources), &hmodByCode), NO_ERROR);
    EXPECT_EQ(hmodByCode, hmod);
    EXPECT_EQ(CpQueryModuleFromAddress(reinterpret_cast<const void*>(&DosGetResource), &hmodByCode),
              ERROR_INVALID_ADDRESS);

    PVOID pv1 = nullptr, pv2 = nullptr;
    ASSERT_EQ(DosGetResource(hmod, 256, 1, &pv1), NO_ERROR);
    EXPECT_EQ(pv1, kLookup);
    ASSERT_EQ(DosGetResource(hmod, 256, 1, &pv2), NO_ERROR);
    ULONG cb = 0;
    ASSERT_EQ(DosQueryResourceSize(hmod, 5, 900, &cb), NO_ERROR);
    EXPECT_EQ(cb, sizeof kTemplate);
    EXPECT_EQ(DosFreeResource(pv1), NO_ERROR);
    EXPECT_EQ(DosFreeResource(pv2), NO_ERROR);
    EXPECT_EQ(DosFreeResource(pv2), ERROR_INVALID_ADDRESS);   // one free per get

    PVOID pvEmpty = nullptr;
    ASSERT_EQ(DosGetResource(hmod, 5, 901, &pvEmpty), NO_ERROR);
    // An empty resource still yields a pointer that is not null, and it has to be freed like the
    // others.
    EXPECT_NE(pvEmpty, nullptr);
    EXPECT_EQ(DosFreeResource(pvEmpty), NO_ERROR);

    // The failing gets below must leave this marker value alone.
    PVOID pvUntouched = reinterpret_cast<PVOID>(0x10);
    EXPECT_EQ(DosGetResource(hmod, 256, 2, &pvUntouched), ERROR_RESOURCE_NOT_FOUND);
    EXPECT_EQ(DosGetResource(hmod, 5, 1, &pvUntouched), ERROR_RESOURCE_NOT_FOUND);
    EXPECT_EQ(DosGetResource(hmod + 100, 256, 1, &pvUntouched), ERROR_INVALID_HANDLE);
    EXPECT_EQ(pvUntouched, reinterpret_cast<PVOID>(0x10));
}

TEST(ModuleResources, HandleZeroIsTheProgramsOwnTables) {
    // Starts at 99 so that the 0 checked below must have been stored by the call.
    HMODULE hmod = 99;
    ASSERT_EQ(CpRegisterModule(nullptr, kProgram, 1, &hmod), NO_ERROR);
    EXPECT_EQ(hmod, 0u);
    ULONG cb = 0;
    ASSERT_EQ(DosQueryResourceSize(0, 5, 900, &cb), NO_ERROR);
    EXPECT_EQ(cb, 2u);
}

}  // namespace
