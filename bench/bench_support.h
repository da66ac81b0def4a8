#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "data/db_connection.h"

// What a benchmark needs: the private server started by "./venlora.sh bench", a database of its
// own loaded from the site schema, and the process's peak memory.
struct BenchServer {
    std::string host;
    int port = 0;
    std::string account;
    std::string password;
    std::string socket;

    static BenchServer FromEnvironment();
    std::unique_ptr<CDbConnection> Connect(const std::u16string& database) const;
    // Creates (or recreates) the database from resources/schema.sql.
    bool CreateDatabase(const std::u16string& database) const;
    // Seconds the command-line client takes to stream a statement with --quick to /dev/null.
    double ClientStreamSeconds(const std::string& database, const std::string& statement) const;
};

std::size_t PeakResidentKiB();

// Runs a measurement in a forked child and returns the seconds it reported (-1 on failure).
double InChildProcess(const std::function<double()>& measure);

// Adds rows realistic news rows (Chinese titles and a few hundred characters of content).
bool FillNews(CDbConnection& db, int rows);
// Adds rows members of the bulletin board (Chinese and Latin names, an e-mail address each).
bool FillMembers(CDbConnection& db, int rows);
// The bytes of the row data a select returns: the text of every column of every row.
std::size_t RowDataBytes(CDbConnection& db, const std::u16string& statement);
// The process's resident memory now, and a fresh start for the peak (PeakResidentKiB).
std::size_t ResidentKiB();
void ResetPeakResident();

class Stopwatch {
  public:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
