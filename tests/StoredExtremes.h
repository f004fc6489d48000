#pragma once

#include "core/SaveKeys.h"
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

// What an old, edited or damaged store may hold under any key of the game: each row is stored
// under every key at once, and a mission or the menu is played over it.
struct StoredExtreme {
    enum class Cell {
        Int,
        // A float cell where a whole number belongs (float keys get the float itself).
        Float,
        // Text in place of every value; the store's API cannot write it, so the test that uses
        // this row rewrites the cells itself after storeEverywhere.
        Text,
    };
    const char* name;
    Cell cell;
    int (*intValue)(const SaveKeys::IntKey& key);
    float (*floatValue)(const SaveKeys::FloatKey& key);
};

inline const StoredExtreme kStoredExtremes[] = {
    {"negative", StoredExtreme::Cell::Int, [](const SaveKeys::IntKey&) { return -10; },
        [](const SaveKeys::FloatKey&) { return -10.0f; }},
    {"zero", StoredExtreme::Cell::Int, [](const SaveKeys::IntKey&) { return 0; },
        [](const SaveKeys::FloatKey&) { return 0.0f; }},
    {"the key's maximum", StoredExtreme::Cell::Int,
        [](const SaveKeys::IntKey& key) { return key.max; },
        [](const SaveKeys::FloatKey& key) { return key.max; }},
    {"INT_MAX", StoredExtreme::Cell::Int,
        [](const SaveKeys::IntKey&) { return std::numeric_limits<int>::max(); },
        [](const SaveKeys::FloatKey&) { return std::numeric_limits<float>::max(); }},
    {"INT_MIN", StoredExtreme::Cell::Int,
        [](const SaveKeys::IntKey&) { return std::numeric_limits<int>::min(); },
        [](const SaveKeys::FloatKey&) { return std::numeric_limits<float>::lowest(); }},
    {"a float", StoredExtreme::Cell::Float, [](const SaveKeys::IntKey&) { return 0; },
        [](const SaveKeys::FloatKey&) { return std::numeric_limits<float>::quiet_NaN(); }},
    {"text", StoredExtreme::Cell::Text, [](const SaveKeys::IntKey&) { return 1; },
        [](const SaveKeys::FloatKey&) { return 1.0f; }},
};

// Every integer key, the rifles' owned flags included.
inline std::vector<SaveKeys::IntKey> everyIntKey(std::vector<std::string>& names)
{
    names.clear();
    for (int rifle = 0; rifle <= SaveKeys::kLastRifle; ++rifle)
        names.push_back(SaveKeys::gunOwnedKey(rifle));
    std::vector<SaveKeys::IntKey> keys(
        std::begin(SaveKeys::kIntKeys), std::end(SaveKeys::kIntKeys));
    for (const std::string& name : names)
        keys.push_back(SaveKeys::ownedKey(name));
    return keys;
}

inline void storeEverywhere(KeyValueStore& store, const StoredExtreme& extreme)
{
    std::vector<std::string> names;
    for (const SaveKeys::IntKey& key : everyIntKey(names)) {
        if (extreme.cell == StoredExtreme::Cell::Float)
            store.setFloat(key.name, 2.5f);
        else
            store.setInt(key.name, extreme.intValue(key));
    }
    for (const SaveKeys::FloatKey& key : SaveKeys::kFloatKeys)
        store.setFloat(key.name, extreme.floatValue(key));
}

// A fresh store folder `dir` whose store holds `extreme` under every key. The store's API
// writes only numbers; text gets there through another connection.
inline void prepareStoreFolder(const std::string& dir, const StoredExtreme& extreme)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = KeyValueStore::fileIn(dir);
    {
        KeyValueStore store(file);
        storeEverywhere(store, extreme);
    }
    if (extreme.cell != StoredExtreme::Cell::Text)
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK
        || sqlite3_exec(db, "UPDATE kv SET value = 'many'", nullptr, nullptr, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "could not write text into " << file << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The keys whose value the game changed to one outside the key's range, as "key=value" words.
inline std::string writtenOutOfRange(const KeyValueStore& store, const StoredExtreme& extreme)
{
    // Not one of the rows' values: what an int read gives for a cell left as a misfit.
    constexpr int kMisfit = std::numeric_limits<int>::min() + 1;
    std::string found;
    std::vector<std::string> names;
    for (const SaveKeys::IntKey& key : everyIntKey(names)) {
        const int untouched
            = extreme.cell == StoredExtreme::Cell::Int ? extreme.intValue(key) : kMisfit;
        const int now = store.getInt(key.name, kMisfit);
        if (now != untouched && (now < key.min || now > key.max))
            found.append(key.name).append("=").append(std::to_string(now)).append(" ");
    }
    for (const SaveKeys::FloatKey& key : SaveKeys::kFloatKeys) {
        const float untouched = extreme.cell == StoredExtreme::Cell::Text
            ? std::numeric_limits<float>::quiet_NaN()
            : extreme.floatValue(key);
        const float now = store.getFloat(key.name, std::numeric_limits<float>::quiet_NaN());
        const bool same = now == untouched || (std::isnan(now) && std::isnan(untouched));
        if (!same && !(now >= key.min && now <= key.max))
            found.append(key.name).append("=").append(std::to_string(now)).append(" ");
    }
    return found;
}
