// The password report against a Pwned Passwords file of 1, 10 and 100
// million lines (made once per run in a temporary folder: evenly spread
// hashes, with the hashes of one site's password in ten among them), each
// beside the check done by streaming the whole file; and the password
// generator's answer to a key.
#pragma once

namespace bench {

void RegisterPasswordBenchmarks();

}  // namespace bench
