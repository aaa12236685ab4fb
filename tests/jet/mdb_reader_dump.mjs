// Prints a table the way `jetdb dump` does, read by the npm package mdb-reader.
// usage: node mdb_reader_dump.mjs DEPS_DIR FILE [TABLE]   (no TABLE: the table names)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [depsDir, file, table] = process.argv.slice(2);
const pkg = join(depsDir, "node_modules", "mdb-reader");
const main = JSON.parse(readFileSync(join(pkg, "package.json"), "utf8")).main;
const { default: MDBReader } = await import(pathToFileURL(join(pkg, main)).href);

const reader = new MDBReader(readFileSync(file));
if (!table) {
  for (const name of reader.getTableNames()) console.log(name);
  process.exit(0);
}
const escape = (s) => s.replace(/\\/g, "\\\\").replace(/\t/g, "\\t").replace(/\n/g, "\\n").replace(/\r/g, "\\r");
const cell = (v) => (v === null || v === undefined ? "\\N" : typeof v === "boolean" ? (v ? "1" : "0") : escape(String(v)));
const t = reader.getTable(table);
const names = t.getColumnNames();
const lines = [names.map(escape).join("\t")];
for (const row of t.getData()) lines.push(names.map((n) => cell(row[n])).join("\t"));
process.stdout.write(lines.join("\n") + "\n");
