// One session of the official MCP TypeScript SDK client with kestrelle-invoice-mcp,
// the way an assistant host uses it: connect with a root folder of its own,
// list the tools, call each one, read the resources, close. Every report is
// compared with what the command line prints for the same inputs, and the
// invoice PDFs with the bytes the engine renders.
//
// usage: node mcp_client_test.mjs SERVER CLI COMPILE_PDF_BYTES EINVOICE_CLI
//   SERVER             the built kestrelle-invoice-mcp
//   CLI                the built kestrelle-invoice
//   COMPILE_PDF_BYTES  prints the PDF the engine renders for INVOICE_NO AMOUNT
//   EINVOICE_CLI       the built kestrelle-einvoice

import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, it } from "node:test";

import Ajv2020 from "ajv/dist/2020.js";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { ListRootsRequestSchema, McpError } from "@modelcontextprotocol/sdk/types.js";

const [serverPath, cliPath, pdfBytesPath, einvoicePath] = process.argv.slice(2);
if (!einvoicePath) {
  console.error("usage: node mcp_client_test.mjs SERVER CLI COMPILE_PDF_BYTES EINVOICE_CLI");
  process.exit(2);
}

const cli = (...args) => execFileSync(cliPath, args, { encoding: "utf8" });

// The tools the server must list, as committed beside the C++ tests, which
// compare it with the server's answer byte for byte.
const committedList = new URL("../mcp_tools_list.json", import.meta.url);
const committed = JSON.parse(readFileSync(committedList, "utf8")).tools;
const committedNames = committed.map((tool) => tool.name);
// A tool this session calls, by a name the committed list holds.
const called = new Set();
const committedTool = (name) => {
  assert.ok(committedNames.includes(name), `${name} is not in mcp_tools_list.json`);
  called.add(name);
  return name;
};

// The acknowledgement time comes from the clock; only its line is replaced,
// and only when it is well formed, so the rest still compares byte for byte.
const withoutTimestamp = (report) =>
  report.replace(
    / Ack Timestamp     : \d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00\n/,
    " Ack Timestamp     : <now>\n",
  );

// The tool result's first content item: the report, as text.
function reportOf(result) {
  assert.equal(result.isError, false, JSON.stringify(result.content));
  assert.equal(result.content[0].type, "text");
  return result.content[0].text;
}

describe("kestrelle-invoice-mcp with the official SDK client", () => {
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: "pipe" });
  // The host lends the server one folder, where a render may save its PDF.
  const root = mkdtempSync(join(tmpdir(), "kestrelle-mcp-root-"));
  const client = new Client(
    { name: "kestrelle-invoice-e2e", version: "1.0.0" },
    { capabilities: { roots: { listChanged: true } } },
  );
  let rootsAsked = 0;
  client.setRequestHandler(ListRootsRequestSchema, async () => {
    rootsAsked += 1;
    return { roots: [{ uri: pathToFileURL(root).href, name: "invoices" }] };
  });
  let stderr = "";
  transport.stderr.on("data", (chunk) => (stderr += chunk));
  let exited;

  before(async () => {
    await client.connect(transport);
    // The transport keeps the child to itself; its exit status is what an
    // orderly close must end with.
    const child = transport._process;
    exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  });

  after(() => {
    rmSync(root, { recursive: true, force: true });
    if (stderr !== "") console.error(`server's standard error:\n${stderr}`);
  });

  // The announcement keeps the version hosts first saw; the server itself
  // gives the project's, the one its --version prints.
  it("introduces itself by the announced name and its own version", async () => {
    const announced = JSON.parse(cli("mcp")).result;
    const version = execFileSync(serverPath, ["--version"], { encoding: "utf8" }).trim().split(" ")[1];
    assert.deepEqual(client.getServerVersion(), { name: announced.name, version });
    assert.deepEqual(client.getServerCapabilities(), {
      tools: { listChanged: false },
      resources: { listChanged: false },
    });
    assert.match(client.getInstructions(), /\S/);
    assert.deepEqual(await client.ping(), {});
  });

  it("lists the announced tools, closed-world, read-only unless they save", async () => {
    const { tools } = await client.listTools();
    // The SDK reads every tool of the committed list, in its order; the
    // announcement names kestrelle-invoice's, which come first.
    assert.deepEqual(tools, committed);
    const announced = JSON.parse(cli("mcp")).result.tools;
    assert.deepEqual(committedNames.slice(0, announced.length), announced);
    for (const tool of tools) {
      assert.match(tool.title ?? "", /\S/, tool.name);
      assert.match(tool.description ?? "", /\S/, tool.name);
      assert.equal(tool.inputSchema.type, "object", tool.name);
      assert.equal(tool.outputSchema?.type, "object", tool.name);
      const saves = tool.name === "render_tax_invoice";
      assert.equal(tool.annotations?.readOnlyHint, !saves, tool.name);
      if (saves) assert.equal(tool.annotations?.destructiveHint, false, tool.name);
      assert.equal(tool.annotations?.openWorldHint, false, tool.name);
    }
    const byName = Object.fromEntries(tools.map((tool) => [tool.name, tool]));
    assert.deepEqual([...(byName.calculate_tds.inputSchema.required ?? [])].sort(), [
      "prior_purchases",
      "purchase_value",
    ]);
    // A host shows this to the user: it must not pass for a portal filing.
    assert.match(byName.generate_einvoice.description, /offline/i);
    for (const name of ["check_einvoice", "prepare_einvoice"]) {
      assert.match(byName[name].description, /only the portal's signed answer makes a registered e-invoice/, name);
    }
  });

  it("reports the status of a fresh engine as the status command does", async () => {
    const result = await client.callTool({ name: committedTool("status"), arguments: {} });
    assert.equal(reportOf(result), cli("status"));
    assert.deepEqual(result.structuredContent, {
      gateway_id: "GW-DELHI-HQ",
      organization_name: "Veldmoran Kestrelle Enterprise Ltd",
      registered_gstin: "07AAAAA0000A1Z5",
      hsn_entries_loaded: 8,
      invoices_compiled: 0,
      einvoices_acknowledged: 0,
      air_gap_enforced: true,
    });
  });

  // Each case: the arguments, the command line's options for the same inputs,
  // and what the record must hold. The second overflows every amount past
  // the largest double; the client only accepts its nulls if the tool's
  // output schema allows them.
  const compileCases = [
    {
      args: { invoice_no: "INV-7", amount: 295000 },
      expect: { taxable_subtotal: 295000, total_igst: 53100, grand_total: 348100 },
    },
    {
      args: { invoice_no: "बीजक-०७", amount: 1e308 },
      expect: { grand_total: null },
    },
  ];
  for (const { args, expect } of compileCases) {
    it(`compiles ${args.invoice_no} for ${args.amount} into the engine's own PDF`, async () => {
      const result = await client.callTool({ name: committedTool("compile_invoice"), arguments: args });
      const amount = String(args.amount);
      const pdf = execFileSync(pdfBytesPath, [args.invoice_no, amount]);
      assert.equal(
        reportOf(result),
        cli("compile", "--invoice-no", args.invoice_no, `--amount=${amount}`),
      );

      assert.equal(result.content.length, 2);
      const { type, resource } = result.content[1];
      assert.equal(type, "resource");
      assert.equal(resource.uri, "kestrelle-invoice:invoice.pdf");
      assert.equal(resource.mimeType, "application/pdf");
      const blob = Buffer.from(resource.blob, "base64");
      assert.equal(blob.toString("base64"), resource.blob, "blob is not canonical base64");
      assert.ok(blob.equals(pdf), `PDF differs: ${blob.length} bytes, the engine's ${pdf.length}`);

      const record = result.structuredContent;
      assert.equal(record.invoice_no, args.invoice_no);
      assert.equal(record.invoice_date, "2026-11-06");
      assert.equal(record.pdf_size, pdf.length);
      for (const [field, value] of Object.entries(expect)) assert.equal(record[field], value, field);
      assert.equal(record.lines.length, 1);
      assert.deepEqual(Object.keys(record.lines[0]).sort(), [
        "cgst",
        "description",
        "gst_rate",
        "hsn",
        "igst",
        "quantity",
        "rate",
        "sgst",
        "taxable_value",
        "total",
      ]);
    });
  }

  it("acknowledges an e-invoice as the einvoice command does, QR text whole", async () => {
    const args = { invoice_no: "INV-2026-0001", buyer_gstin: "29CCCCC2222C1Z3", total: 295000 };
    const result = await client.callTool({ name: committedTool("generate_einvoice"), arguments: args });
    const report = reportOf(result);
    assert.equal(
      withoutTimestamp(report),
      withoutTimestamp(
        cli("einvoice", "-i", args.invoice_no, "-b", args.buyer_gstin, "-t", String(args.total)),
      ),
    );
    const record = result.structuredContent;
    assert.equal(record.ack_no, 112233695578);
    assert.ok(report.includes(` Ack Timestamp     : ${record.ack_timestamp}\n`), report);
    assert.ok(report.includes(` 64-char Hex IRN   : ${record.irn}\n`), report);
    // The report cuts the QR text at 40 bytes; the record keeps all of it.
    assert.ok(record.signed_qr.startsWith("GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|"));
    assert.ok(record.signed_qr.endsWith(`|VAL:295000.00|IRN:${record.irn}`), record.signed_qr);
  });

  it("searches the directory as the hsn command does", async () => {
    const result = await client.callTool({ name: committedTool("hsn_lookup"), arguments: { query: "computer" } });
    assert.equal(reportOf(result), cli("hsn", "--query", "computer"));
    assert.deepEqual(result.structuredContent, {
      hits: [
        {
          code: "8471",
          description: "Automatic data processing machines, computers, hardware",
          gst_rate: 18,
          cess_rate: 0,
          is_service: false,
        },
      ],
    });
  });

  it("routes an intrastate supply as the pos-route command does", async () => {
    const args = { buyer_state: "07", taxable_value: 2.5, gst_rate: 18 };
    const result = await client.callTool({ name: committedTool("route_pos"), arguments: args });
    assert.equal(reportOf(result), cli("pos-route", "-b", "07", "-t", "2.5", "-g", "18"));
    const record = result.structuredContent;
    assert.equal(record.is_interstate, false);
    assert.equal(record.taxable_value, 2.5);
    assert.equal(record.cgst_amount, 0.23);
    assert.equal(record.sgst_amount, 0.23);
    assert.equal(record.igst_amount, 0);
    assert.equal(record.total_gst, 0.46);
  });

  it("withholds TDS on the part of the year's purchases above the threshold", async () => {
    const args = { purchase_value: 1000000, prior_purchases: 4500000 };
    const result = await client.callTool({ name: committedTool("calculate_tds"), arguments: args });
    assert.match(reportOf(result), /\S/);
    assert.deepEqual(result.structuredContent, {
      purchase_value: 1000000,
      tds_amount: 500,
      net_payable: 999500,
      applies_tds_194q: true,
    });
  });

  const fixture = new URL("../einvoice/interstate.json", import.meta.url);

  const printedPdf = () =>
    execFileSync(einvoicePath, ["pdf", "--today", "2026-12-15", "-o", "-", fixture.pathname], {
      stdio: ["ignore", "pipe", "ignore"],
    });

  it("renders a document's tax invoice as the pdf command does, linked as a resource", async () => {
    const document = JSON.parse(readFileSync(fixture, "utf8"));
    const result = await client.callTool({
      name: committedTool("render_tax_invoice"),
      arguments: { document, today: "2026-12-15" },
    });
    const report = reportOf(result);
    assert.match(report, /^Rendered the tax invoice KA\/2026\/101: 1 page, /);
    assert.ok(!report.includes("KA_2026_101.pdf:"), report);
    assert.equal(result.content.length, 2);
    const link = result.content[1];
    assert.equal(link.type, "resource_link");
    assert.equal(link.uri, "kestrelle-einvoice:tax-invoice/KA_2026_101.pdf");
    assert.equal(link.name, "KA_2026_101.pdf");
    assert.equal(link.mimeType, "application/pdf");
    const printed = printedPdf();
    assert.equal(link.size, printed.length);
    assert.deepEqual(result.structuredContent, {
      document_number: "KA/2026/101",
      file_name: "KA_2026_101.pdf",
      pages: 1,
      bytes: printed.length,
      registered: false,
      irn: null,
      findings: [],
    });

    const { contents } = await client.readResource({ uri: link.uri });
    assert.equal(contents.length, 1);
    assert.equal(contents[0].mimeType, "application/pdf");
    const blob = Buffer.from(contents[0].blob, "base64");
    assert.ok(blob.equals(printed), `PDF differs: ${blob.length} bytes, the command's ${printed.length}`);
  });

  it("embeds the PDF only when asked, the same bytes", async () => {
    const document = JSON.parse(readFileSync(fixture, "utf8"));
    const result = await client.callTool({
      name: committedTool("render_tax_invoice"),
      arguments: { document, today: "2026-12-15", embed: true },
    });
    assert.deepEqual(result.content.map((item) => item.type), ["text", "resource_link", "resource"]);
    const { resource } = result.content[2];
    assert.equal(resource.uri, "kestrelle-einvoice:tax-invoice/KA_2026_101-2.pdf");
    assert.ok(Buffer.from(resource.blob, "base64").equals(printedPdf()));
  });

  it("saves the PDF into the host's root, whole and never over a file", async () => {
    const document = JSON.parse(readFileSync(fixture, "utf8"));
    const save = () =>
      client.callTool({
        name: committedTool("render_tax_invoice"),
        arguments: { document, today: "2026-12-15", save: true },
      });
    const saved = await save();
    const path = join(root, "KA_2026_101.pdf");
    assert.ok(reportOf(saved).includes(`\nSaved as ${path}.\n`), reportOf(saved));
    assert.ok(readFileSync(path).equals(printedPdf()));
    assert.deepEqual(readdirSync(root), ["KA_2026_101.pdf"]);
    assert.equal(rootsAsked, 1);

    const again = await save();
    assert.equal(again.isError, true);
    assert.match(again.content[0].text, /Nothing was saved: .*KA_2026_101\.pdf already exists, and is never written over\.\n$/);
    assert.ok(readFileSync(path).equals(printedPdf()));
  });

  it("asks for the roots again when the host says they changed", async () => {
    await client.sendRootsListChanged();
    // The server's question is answered before the ping's answer is read.
    assert.deepEqual(await client.ping(), {});
    assert.equal(rootsAsked, 2);
  });

  it("lists the reference data and reads it as the engine's tables hold it", async () => {
    const { resources } = await client.listResources();
    assert.deepEqual(
      resources.map((resource) => resource.uri),
      [
        "kestrelle-einvoice:reference/document-schema.json",
        "kestrelle-einvoice:reference/gst-rates.json",
        "kestrelle-einvoice:reference/state-codes.json",
        "kestrelle-einvoice:reference/uqc-units.json",
      ],
    );
    const read = async (uri) => {
      const { contents } = await client.readResource({ uri });
      assert.equal(contents[0].uri, uri);
      return JSON.parse(contents[0].text);
    };
    const { states } = await read(resources[2].uri);
    assert.deepEqual(states.find((state) => state.code === "29"), { code: "29", name: "Karnataka" });
    // The GSTIN tool names the state by the same master.
    const gstin = await client.callTool({ name: "check_gstin", arguments: { gstin: "27AAPFU0939F1ZV" } });
    assert.equal(states.find((state) => state.code === "27").name, gstin.structuredContent.state);
    assert.deepEqual((await read(resources[1].uri)).rates, [0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, 28, 40]);
    assert.ok((await read(resources[3].uri)).units.some((unit) => unit.code === "NOS"));
    const byName = Object.fromEntries((await client.listTools()).tools.map((tool) => [tool.name, tool]));
    const schema = await read(resources[0].uri);
    assert.deepEqual(schema, byName.prepare_einvoice.outputSchema.$defs.document);
    // A host may validate documents with it before any call: a 2020-12
    // validator takes it, and the fixture's document with it.
    const validate = new Ajv2020({ strict: true, unicodeRegExp: true }).compile(schema);
    assert.ok(validate(JSON.parse(readFileSync(fixture, "utf8"))), JSON.stringify(validate.errors));
    await assert.rejects(client.readResource({ uri: "kestrelle-einvoice:tax-invoice/NONE.pdf" }), {
      code: -32002,
    });
  });

  it("checks a document as the irn command identifies it", async () => {
    const document = JSON.parse(readFileSync(fixture, "utf8"));
    const result = await client.callTool({
      name: committedTool("check_einvoice"),
      arguments: { document, today: "2026-12-15" },
    });
    const [number, irn] = execFileSync(einvoicePath, ["irn", fixture.pathname], { encoding: "utf8" })
      .trim()
      .split(" ");
    assert.equal(number, "KA/2026/101");
    const report = reportOf(result);
    assert.ok(report.includes(`\nThe document is valid; its IRN is ${irn}. `), report);
    const record = result.structuredContent;
    assert.equal(record.valid, true);
    assert.equal(record.irn, irn);
    assert.equal(record.registered, false);
    // The fixture leaves its computed values out: a warning, no error.
    assert.deepEqual(record.findings.map((finding) => finding.severity), ["warning"]);
  });

  // What `check --json` finds in each document of `text`, read as a file.
  const commandFindings = (text) =>
    spawnSync(einvoicePath, ["check", "--json", "--today", "2026-12-15", "-"], {
      input: text,
      encoding: "utf8",
    })
      .stdout.trim()
      .split("\n")
      .map((line) => JSON.parse(line))
      .filter((record) => record.findings !== undefined)
      .map((record) => record.findings);
  // The fixture priced, so that no finding is about the values it leaves out.
  const pricedFixture = () =>
    execFileSync(einvoicePath, ["prepare", "--today", "2026-12-15", fixture.pathname], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    }).trim();

  it("checks a document given as text with a member given twice as the check command does", async () => {
    const text = pricedFixture().replace('"BuyerDtls":{', '"BuyerDtls":{"LglNm":"Umiya Traders",');
    const result = await client.callTool({
      name: committedTool("check_einvoice"),
      arguments: { document: text, today: "2026-12-15" },
    });
    const record = result.structuredContent;
    assert.equal(record.valid, false);
    assert.deepEqual([record.findings], commandFindings(text));
    assert.ok(record.findings.some((f) => f.message.includes('"LglNm" appears more than once')));
  });

  it("checks an array of documents as one batch, the duplicate found as the check command finds it", async () => {
    const priced = pricedFixture();
    const documents = [JSON.parse(priced), JSON.parse(priced)];
    const result = await client.callTool({
      name: committedTool("check_einvoice"),
      arguments: { document: documents, today: "2026-12-15" },
    });
    const record = result.structuredContent;
    assert.deepEqual(
      [record.documents, record.valid, record.with_errors, record.registered],
      [2, 1, 1, false],
    );
    assert.deepEqual(
      record.checks.map((check) => check.document),
      ["document[0]", "document[1]"],
    );
    assert.deepEqual(
      record.checks.map((check) => check.findings),
      commandFindings(`${priced}\n${priced}\n`),
    );
    assert.equal(record.checks[1].findings.at(-1).code, 2150);
    assert.match(reportOf(result), /^document\[1\] DocDtls\.No: error \[2150\]: duplicate IRN/);
  });

  it("prices a document into the one the prepare command writes", async () => {
    const document = JSON.parse(readFileSync(fixture, "utf8"));
    const result = await client.callTool({
      name: committedTool("prepare_einvoice"),
      arguments: { document, today: "2026-12-15" },
    });
    assert.match(reportOf(result), /^The document is priced; its IRN will be [0-9a-f]{64}\. /);
    const prepared = execFileSync(einvoicePath, ["prepare", "--today", "2026-12-15", fixture.pathname], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    });
    assert.deepEqual(result.structuredContent, JSON.parse(prepared));
  });

  // A model asked for an invoice gives the facts; the drafted document goes
  // on to check_einvoice and render_tax_invoice as it came back.
  it("drafts a document from facts, then checks and renders it", async () => {
    const factsFile = new URL("../einvoice/facts/laptops.json", import.meta.url);
    const facts = JSON.parse(readFileSync(factsFile, "utf8"));
    const drafted = await client.callTool({
      name: committedTool("draft_einvoice"),
      arguments: { facts, today: "2026-12-15" },
    });
    assert.match(
      reportOf(drafted),
      /^Drafted and priced the document KA\/2026\/118; its IRN will be [0-9a-f]{64}\. /,
    );
    const printed = execFileSync(einvoicePath, ["draft", "--today", "2026-12-15", factsFile.pathname], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    });
    const { valid, irn, findings, document } = drafted.structuredContent;
    assert.equal(valid, true);
    assert.deepEqual(findings, []);
    assert.deepEqual(document, JSON.parse(printed));
    assert.equal(document.BuyerDtls.Pos, "27");
    assert.equal(document.ItemList[1].IsServc, "Y");
    assert.equal(document.ValDtls.IgstVal, 99179.98);
    assert.equal(drafted.content[1].resource.mimeType, "application/json");

    const checked = await client.callTool({
      name: committedTool("check_einvoice"),
      arguments: { document, today: "2026-12-15" },
    });
    assert.ok(reportOf(checked).includes(`The document is valid; its IRN is ${irn}. `));
    assert.deepEqual(checked.structuredContent.findings, []);

    const rendered = await client.callTool({
      name: committedTool("render_tax_invoice"),
      arguments: { document, today: "2026-12-15" },
    });
    assert.match(reportOf(rendered), /^Rendered the tax invoice KA\/2026\/118: 1 page, /);
    const { contents } = await client.readResource({ uri: rendered.content[1].uri });
    const pdf = Buffer.from(contents[0].blob, "base64");
    const byCommand = execFileSync(einvoicePath, ["pdf", "--today", "2026-12-15", "-o", "-"], {
      input: printed,
      stdio: ["pipe", "pipe", "ignore"],
    });
    assert.ok(pdf.equals(byCommand), `PDF differs: ${pdf.length} bytes, the command's ${byCommand.length}`);
  });

  // As text, the facts keep what a parsed object loses: a member given twice,
  // and the digits of a number past what a double holds. The findings are
  // the command line's, line for line.
  it("reads facts given as text as the draft command reads them", async () => {
    const text = readFileSync(new URL("../einvoice/facts/laptops.json", import.meta.url), "utf8")
      .replace('"location": "Bengaluru",', '"location": "Bengaluru", "location": "Mysuru",')
      .replace('"unit_price": 54999.99', '"unit_price": 54999.9900000000000001');
    const result = await client.callTool({
      name: committedTool("draft_einvoice"),
      arguments: { facts: text, today: "2026-12-15" },
    });
    const findings = reportOf(result)
      .split("\n")
      .filter((line) => line.startsWith("facts "))
      .map((line) => line.slice("facts ".length));
    let printed = "";
    try {
      execFileSync(einvoicePath, ["draft", "--today", "2026-12-15"], { input: text, encoding: "utf8", stdio: "pipe" });
    } catch (failed) {
      assert.equal(failed.status, 65);
      printed = failed.stderr;
    }
    const byCommand = printed
      .split("\n")
      .filter((line) => line.startsWith("-:1 "))
      .map((line) => line.slice("-:1 ".length));
    assert.deepEqual(findings, byCommand);
    assert.ok(findings.includes('seller.location: error: "location" is given twice; only the last one is kept'));
    assert.ok(findings.includes("lines[0].unit_price: error: 54999.9900000000000001 has more than 3 decimals"));
    assert.equal(result.structuredContent.valid, false);
  });

  it("answers facts that give a document with an error with its findings and no document", async () => {
    const facts = JSON.parse(readFileSync(new URL("../einvoice/facts/laptops.json", import.meta.url), "utf8"));
    facts.lines[0].gst_rate = 17;
    delete facts.lines[1].hsn;
    const result = await client.callTool({
      name: committedTool("draft_einvoice"),
      arguments: { facts, today: "2026-12-15" },
    });
    assert.match(reportOf(result), /Nothing was drafted: the document the facts give has errors\.\n$/);
    const record = result.structuredContent;
    assert.equal(record.valid, false);
    assert.equal(record.document, null);
    assert.ok(record.findings.some((finding) => finding.path === "ItemList[0].GstRt"));
    assert.ok(record.findings.some((finding) => finding.path === "ItemList[1].HsnCd"));
  });

  it("checks a GSTIN as the gstin command does", async () => {
    const result = await client.callTool({
      name: committedTool("check_gstin"),
      arguments: { gstin: "27AAPFU0939F1ZV" },
    });
    const printed = execFileSync(einvoicePath, ["gstin", "27AAPFU0939F1ZV"], { encoding: "utf8" });
    assert.equal(reportOf(result), printed);
    assert.deepEqual(result.structuredContent, {
      gstin: "27AAPFU0939F1ZV",
      valid: true,
      kind: "regular",
      state_code: "27",
      state: "Maharashtra",
      pan: "AAPFU0939F",
    });
  });

  it("renders nothing for a document with an error, and names the finding", async () => {
    const document = JSON.parse(readFileSync(fixture, "utf8"));
    document.ItemList[0].HsnCd = "84818";
    const result = await client.callTool({
      name: committedTool("render_tax_invoice"),
      arguments: { document, today: "2026-12-15" },
    });
    assert.equal(result.isError, true);
    assert.equal(result.content.length, 1);
    assert.match(result.content[0].text, /document ItemList\[0\]\.HsnCd: error \[2176\]: /);
    assert.match(result.content[0].text, /Nothing was rendered: the document has errors\.\n$/);
  });

  // A request refused before it is parsed, too long or nested too deep, is
  // still answered to the request that sent it: the SDK writes the id after
  // the parameters, where the server finds it, so the call fails at once
  // rather than waiting out its time (which would fail as -32001), and the
  // session goes on.
  const nested = (depth) => (depth === 0 ? {} : { a: nested(depth - 1) });
  const refusals = [
    ["longer than 4 MiB", { note: "x".repeat(5 << 20) }, /line longer than 4 MiB/],
    ["nested deeper than 64 levels", nested(70), /nested deeper than 64 levels/],
  ];
  for (const [what, document, message] of refusals) {
    it(`answers a request ${what} with a refusal to that request`, async () => {
      await assert.rejects(
        client.callTool({ name: "check_einvoice", arguments: { document } }, undefined, { timeout: 10000 }),
        (error) => {
          assert.ok(error instanceof McpError, String(error));
          assert.equal(error.code, -32600, error.message);
          assert.match(error.message, message);
          return true;
        },
      );
      assert.deepEqual(await client.ping(), {});
    });
  }

  it("answers a missing argument with a tool error naming it", async () => {
    const result = await client.callTool({
      name: committedTool("calculate_tds"),
      arguments: { purchase_value: 1000 },
    });
    assert.equal(result.isError, true);
    assert.match(result.content[0].text, /prior_purchases/);
  });

  it("refuses an unknown tool with invalid params and keeps serving", async () => {
    await assert.rejects(client.callTool({ name: "file_gstr1", arguments: {} }), { code: -32602 });
    assert.deepEqual(await client.ping(), {});
  });

  it("counts this session's invoices and acknowledgements", async () => {
    const result = await client.callTool({ name: committedTool("status"), arguments: {} });
    assert.equal(result.structuredContent.invoices_compiled, compileCases.length);
    assert.equal(result.structuredContent.einvoices_acknowledged, 1);
  });

  it("has called every tool of the committed list", () => {
    assert.deepEqual([...called].sort(), [...committedNames].sort());
  });

  it("exits with status 0 when the client closes", async () => {
    await client.close();
    assert.deepEqual(await exited, { code: 0, signal: null });
  });
});
