#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the labelled corpus bench/phonematch.sh measures the ways of finding phone numbers on: UTF-8 text files,
one folder per region (FOLDER/text/US, FOLDER/text/DE, ...) so that each folder is read with its own --region.

The numbers are libphonenumber's example numbers of every type a region has and valid numbers made from them (the
same type, other digits), written the ways people write them: national, international, E.164, tel: links, dotted,
dashed, German and Belgian slashes, "+CC (0)...", with 00 or 011 in place of the "+", with no-break or thin spaces
inside, with extensions, split over two tab-separated cells of a table row (country code | number, area code |
number), in full-width digits in Japanese text. They stand in letters, contact tables and web snippets of the
region's languages, with a phone label before them or without one, among things that are never phone numbers:
dates, times, amounts, coordinates, versions and IP addresses, spreadsheet decimals, IBANs, ISBNs, card numbers,
postcodes, national identity and tax numbers, and order, invoice, account and customer numbers, many of them
deliberately valid as phone numbers of the region ("Account 12345678901").

FOLDER/truth.jsonl gets one object per number written: file (REGION/NAME.txt), line (from 1; the files hold no
form feed, so each is one page), e164, written (the number as it stands in the line, its extension apart),
extension, region (the document's), form (how it is written) and context (what stands before it).
FOLDER/decoys.jsonl gets the things that are not phone numbers: file, line, kind and text. Deterministic: the same
seed writes the same corpus.

Usage: phonecorpus.py FOLDER [--seed N] [--files N]   (N files per region, default 24)"""

import argparse
import json
import os
import random
import sys

import phonenumbers as pn
from phonenumbers import PhoneNumberFormat as Fmt
from phonenumbers import PhoneNumberType as Type

REGIONS = ["US", "GB", "DE", "FR", "IT", "ES", "NL", "BE", "CH", "AT", "PL", "SE", "BR", "IN", "JP", "AU", "CZ",
           "MX"]
LANGUAGES = {"US": ["en"], "GB": ["en"], "AU": ["en"], "IN": ["en"], "DE": ["de"], "AT": ["de"], "CH": ["de", "fr",
             "it"], "FR": ["fr"], "BE": ["fr", "nl"], "IT": ["it"], "ES": ["es"], "MX": ["es"], "NL": ["nl"],
             "PL": ["pl"], "SE": ["sv"], "BR": ["pt"], "JP": ["ja", "en"], "CZ": ["cs"]}
TYPES = [(Type.FIXED_LINE, 10), (Type.MOBILE, 8), (Type.TOLL_FREE, 3), (Type.PREMIUM_RATE, 1), (Type.SHARED_COST, 1),
         (Type.VOIP, 1), (Type.PERSONAL_NUMBER, 1), (Type.UAN, 1)]
# Regions where people write the trunk prefix in brackets after the country code, and where they use slashes.
BRACKETED_ZERO = {"GB", "DE", "FR", "NL", "BE", "CH", "AT", "SE", "AU", "IT"}
SLASHED = {"DE", "AT", "CH", "BE"}
BRACKETED_AREA = {"GB", "DE", "AT", "CH", "AU", "NL", "JP", "IN", "BE"}
# Regions whose own numbers people write with the 00 prefix too ("0049 30 123456" in a German letter).
DOMESTIC_IDD = {"GB", "DE", "FR", "IT", "ES", "NL", "BE", "CH", "AT", "PL", "SE", "CZ"}
NANP = {"US"}
SPACES = ["\u00a0", "\u202f", "\u2009"]

# Per language: phone labels as written before a number, sentences with {n} for a number (labelled ones carry their
# label, "bare" ones none), words of other kinds of number with a number of that kind, filler without digits, and
# the headings of a contact table and of an order table.
LANG = {
    "en": dict(
        labels=["Tel.", "Tel:", "Phone:", "Phone", "Telephone:", "Fax:", "Fax", "Mobile:", "Mob.", "Cell:", "T:", "M:",
                "F:", "Ph.", "Hotline:", "Switchboard:", "Direct line:", "Tel.:", "Call"],
        labelled=["If you have any questions: {label} {n}", "{label} {n}", "{label} {n} (office hours 9-5)",
                  "Our team: {label} {n}", "For bookings, {label} {n}.", "You can reach the front desk on {label} {n}.",
                  "Main {label} {n}", "John Smith | Sales Manager | {label} {n}"],
        call=["Call us on {n}.", "Please call {n} to reschedule.", "Ring {n} after six.", "Give us a ring on {n}!",
              "Customer service: {n}", "Order hotline: {n}", "Questions about your invoice? Call {n}.",
              "To cancel your booking, call {n} or write to us.", "Text us on {n}.", "Dial {n} and ask for Tom.",
              "For help, phone {n}."],
        bare=["Anna Berg, {n}, second floor", "If nobody answers, try {n}.", "Reception is at {n} during the week.",
              "{n} is the number to use out of hours.", "Contact: Jane Miller ({n})", "Emergencies only: {n}",
              "Sales office - {n}", "We are at {n} from Monday to Friday.", "Leave a message at {n}.",
              "Head office: 12 Harbour Road, {n}", "Dr. Patel's surgery {n}", "Night porter {n}", "{n} (weekdays only)",
              "Out of hours - {n}", "Lost property: {n}"],
        tricky=["Billing department: {n}", "Questions about your order? {n}", "Accounts payable {n}"],
        other=[("Invoice no.", "id"), ("Invoice", "id"), ("Order", "id"), ("Order number:", "id"), ("PO", "id"),
               ("Account", "id"), ("Account no.", "id"), ("Customer ID", "id"), ("Customer no.", "id"),
               ("Client number", "id"), ("Reference:", "id"), ("Ref.", "id"), ("Serial number", "id"),
               ("S/N", "id"), ("Part no.", "id"), ("Item", "id"), ("Article", "id"), ("Tracking number", "id"),
               ("Ticket #", "id"), ("Case", "id"), ("Policy number", "id"), ("Membership no.", "id"),
               ("Booking reference", "id"), ("Tax ID", "id"), ("VAT no.", "id"), ("Transaction", "id")],
        filler=["Thank you for your letter of last week.", "The meeting has been moved to the small room.",
                "Kind regards,", "Please find the documents attached.", "We look forward to hearing from you.",
                "The parcel will be delivered within three working days.", "Dear Sir or Madam,",
                "All prices include shipping.", "Minutes of the board meeting"],
        contact_head="Name\tDepartment\tPhone\tEmail", order_head="Invoice no.\tDate\tAmount\tCustomer",
        split_head="Country code\tNumber\tContact", area_head="Area code\tNumber\tName",
        departments=["Sales", "Support", "Accounts", "Warehouse", "Reception", "Marketing", "IT", "Human Resources",
                     "Front desk", "Logistics"],
        date_word="on", amount_word="Total", time_word="at"),
    "de": dict(
        labels=["Tel.", "Tel.:", "Telefon:", "Telefon", "Fax:", "Fax", "Mobil:", "Handy:", "Tel.-Nr.", "Telefonnr.",
                "Hotline:", "Zentrale:", "Durchwahl:", "Fon:", "T", "Festnetz:", "Rufnummer:"],
        labelled=["Bitte rufen Sie uns an: {label} {n}", "{label} {n}", "{label} {n} (Mo-Fr 8-17 Uhr)",
                  "Sie erreichen uns unter {label} {n}.", "Sekretariat, {label} {n}", "Hauptsitz {label} {n}",
                  "Max Mustermann | Vertriebsleiter | {label} {n}"],
        call=["Rufen Sie uns an: {n}", "Anrufe bitte unter {n}.", "Bestell-Hotline: {n}", "Kundenservice: {n}",
              "Bei Fragen zu Ihrer Rechnung rufen Sie bitte {n} an.", "Bitte rufen Sie {n} an.",
              "Wählen Sie {n} und fragen Sie nach Frau Braun.", "Anruf genügt: {n}"],
        bare=["Frau Schmidt, {n}, Zimmer vier", "Außerhalb der Geschäftszeiten: {n}",
              "Ansprechpartner: Herr Weber ({n})",
              "Notdienst {n}", "Wir sind unter {n} für Sie da.", "Bei Rückfragen: {n}", "Geschäftsstelle Köln: {n}",
              "Praxis Dr. Wagner {n}", "Nachts und am Wochenende {n}", "{n} (nur werktags)", "Pforte - {n}",
              "Herr Krause erreichen Sie direkt unter {n}."],
        tricky=["Buchhaltung: {n}", "Fragen zur Bestellung? {n}", "Rechnungsstelle {n}"],
        other=[("Rechnungsnummer", "id"), ("Rechnung Nr.", "id"), ("Rechnungs-Nr.", "id"), ("Bestellnummer:", "id"),
               ("Auftragsnummer", "id"), ("Auftrag", "id"), ("Kontonummer", "id"), ("Konto", "id"),
               ("Kundennummer:", "id"), ("Kunden-Nr.", "id"), ("Referenz:", "id"), ("Seriennummer", "id"),
               ("Artikelnummer", "id"), ("Art.-Nr.", "id"), ("Sendungsnummer", "id"), ("Ticket", "id"),
               ("Vorgang", "id"), ("Aktenzeichen", "id"), ("Versicherungsnummer", "id"), ("Steuernummer", "id"),
               ("USt-IdNr.", "id"), ("Mitgliedsnummer", "id"), ("Vertragsnummer", "id")],
        filler=["Vielen Dank für Ihr Schreiben.", "Mit freundlichen Grüßen", "Sehr geehrte Damen und Herren,",
                "Die Lieferung erfolgt innerhalb von drei Werktagen.", "Anbei erhalten Sie die Unterlagen.",
                "Protokoll der Sitzung", "Alle Preise verstehen sich inklusive Mehrwertsteuer."],
        contact_head="Name\tAbteilung\tTelefon\tE-Mail", order_head="Rechnungsnr.\tDatum\tBetrag\tKunde",
        split_head="Landesvorwahl\tRufnummer\tAnsprechpartner", area_head="Vorwahl\tRufnummer\tName",
        departments=["Vertrieb", "Einkauf", "Buchhaltung", "Lager", "Empfang", "Marketing", "IT", "Personal", "Pforte",
                     "Versand"],
        date_word="am", amount_word="Summe", time_word="um"),
    "fr": dict(
        labels=["Tél.", "Tél. :", "Tel.", "Téléphone :", "Fax :", "Télécopie :", "Portable :", "Mobile :", "Standard :",
                "Ligne directe :", "T."],
        labelled=["Merci de nous appeler au {label} {n}.", "{label} {n}", "{label} {n} (du lundi au vendredi)",
                  "Secrétariat - {label} {n}", "Siège {label} {n}", "Jean Dupont | Directeur commercial | {label} {n}"],
        call=["Appelez-nous au {n}.", "Service client : {n}", "Pour toute question sur votre facture, appelez le {n}.",
              "Vous pouvez nous joindre au {n}.", "Composez le {n} et demandez Claire.", "Un simple appel au {n}."],
        bare=["Mme Dubois, {n}, bureau 3", "En dehors des heures d'ouverture : {n}", "Contact : M. Martin ({n})",
              "Urgences : {n}", "Nous sommes joignables au {n} en semaine.", "Siège social : {n}",
              "Cabinet du Dr Leroy {n}", "La nuit et le week-end : {n}", "{n} (jours ouvrés)", "Accueil - {n}",
              "Vous joindrez M. Petit directement au {n}."],
        tricky=["Comptabilité : {n}", "Une question sur votre commande ? {n}"],
        other=[("Facture n°", "id"), ("N° de facture", "id"), ("Commande n°", "id"), ("Numéro de commande :", "id"),
               ("Compte n°", "id"), ("Numéro de compte", "id"), ("N° client", "id"), ("Référence :", "id"),
               ("Réf.", "id"), ("Numéro de série", "id"), ("Article", "id"), ("N° de suivi", "id"),
               ("Dossier n°", "id"), ("N° de TVA", "id"), ("Numéro fiscal", "id"), ("Contrat n°", "id")],
        filler=["Nous vous remercions de votre courrier.", "Veuillez agréer nos salutations distinguées.",
                "Madame, Monsieur,", "La livraison se fera sous trois jours ouvrés.", "Compte rendu de la réunion"],
        contact_head="Nom\tService\tTéléphone\tCourriel", order_head="N° facture\tDate\tMontant\tClient",
        split_head="Indicatif\tNuméro\tContact", area_head="Indicatif\tNuméro\tNom",
        departments=["Ventes", "Achats", "Comptabilité", "Accueil", "Marketing", "Informatique", "Ressources humaines",
                     "Expédition"],
        date_word="le", amount_word="Total", time_word="à"),
    "it": dict(
        labels=["Tel.", "Tel:", "Telefono:", "Fax:", "Cell.", "Cellulare:", "Numero verde:", "Centralino:"],
        labelled=["Per informazioni: {label} {n}", "{label} {n}", "{label} {n} (lun-ven)", "Segreteria, {label} {n}",
                  "Sede {label} {n}", "Mario Rossi | Direttore vendite | {label} {n}"],
        call=["Chiamaci al {n}.", "Servizio clienti: {n}", "Per domande sulla fattura chiamate il {n}.",
              "Componi il {n} e chiedi di Giulia.", "Basta una telefonata al {n}."],
        bare=["Sig.ra Rossi, {n}, secondo piano", "Fuori orario: {n}", "Referente: dott. Bianchi ({n})",
              "Siamo raggiungibili al {n}.", "Sede legale: {n}", "Studio medico dott. Greco {n}",
              "Di notte e nei festivi: {n}", "{n} (solo giorni feriali)", "Portineria - {n}",
              "Il sig. Conti risponde al {n}."],
        tricky=["Amministrazione: {n}", "Domande sull'ordine? {n}"],
        other=[("Fattura n.", "id"), ("Numero fattura", "id"), ("Ordine n.", "id"), ("Numero d'ordine", "id"),
               ("Conto n.", "id"), ("Codice cliente", "id"), ("Cliente n.", "id"), ("Riferimento:", "id"),
               ("Rif.", "id"), ("Numero di serie", "id"), ("Articolo", "id"), ("Partita IVA", "id"),
               ("Codice fiscale", "id"), ("Pratica n.", "id"), ("Numero di spedizione", "id")],
        filler=["Grazie per la vostra lettera.", "Cordiali saluti", "Gentili signori,",
                "La consegna avverrà entro tre giorni lavorativi.", "Verbale della riunione"],
        contact_head="Nome\tUfficio\tTelefono\tEmail", order_head="N. fattura\tData\tImporto\tCliente",
        split_head="Prefisso internazionale\tNumero\tReferente", area_head="Prefisso\tNumero\tNome",
        departments=["Vendite", "Acquisti", "Amministrazione", "Magazzino", "Marketing", "Informatica", "Personale",
                     "Spedizioni", "Reception"],
        date_word="il", amount_word="Totale", time_word="alle"),
    "es": dict(
        labels=["Tel.", "Tel:", "Teléfono:", "Fax:", "Móvil:", "Celular:", "Centralita:", "Atención al cliente:"],
        labelled=["Para más información: {label} {n}", "{label} {n}", "{label} {n} (de lunes a viernes)",
                  "Secretaría, {label} {n}", "Sede {label} {n}", "Juan Pérez | Director comercial | {label} {n}"],
        call=["Llámenos al {n}.", "Llame al {n} para cambiar su cita.",
              "Si tiene dudas sobre su factura, llame al {n}.", "Marque el {n} y pregunte por Lucía.",
              "Con una llamada al {n} basta."],
        bare=["Sra. García, {n}, segunda planta", "Fuera de horario: {n}", "Contacto: Sr. López ({n})",
              "Estamos en el {n} de lunes a viernes.", "Oficina central: {n}", "Consulta del Dr. Ruiz {n}",
              "Noches y fines de semana: {n}", "{n} (solo laborables)", "Recepción - {n}",
              "Al Sr. Torres lo encuentra en el {n}."],
        tricky=["Contabilidad: {n}", "¿Preguntas sobre su pedido? {n}"],
        other=[("Factura n.º", "id"), ("Número de factura", "id"), ("Pedido n.º", "id"), ("Número de pedido:", "id"),
               ("Cuenta", "id"), ("Número de cuenta", "id"), ("Cliente n.º", "id"), ("Referencia:", "id"),
               ("Ref.", "id"), ("Número de serie", "id"), ("Artículo", "id"), ("Número de seguimiento", "id"),
               ("Expediente", "id"), ("NIF", "id"), ("Póliza", "id")],
        filler=["Gracias por su carta.", "Atentamente,", "Estimados señores:",
                "La entrega se realizará en tres días hábiles.", "Acta de la reunión"],
        contact_head="Nombre\tDepartamento\tTeléfono\tCorreo", order_head="N.º factura\tFecha\tImporte\tCliente",
        split_head="Prefijo\tNúmero\tContacto", area_head="Lada\tNúmero\tNombre",
        departments=["Ventas", "Compras", "Contabilidad", "Almacén", "Marketing", "Informática", "Recursos humanos",
                     "Recepción", "Logística"],
        date_word="el", amount_word="Total", time_word="a las"),
    "nl": dict(
        labels=["Tel.", "Tel:", "Telefoon:", "Telefoonnummer:", "Fax:", "Mobiel:", "Tel.nr.", "Klantenservice:"],
        labelled=["Voor vragen: {label} {n}", "{label} {n}", "{label} {n} (ma-vr 9-17 uur)",
                  "Secretariaat, {label} {n}", "Hoofdkantoor {label} {n}", "Jan de Boer | Verkoopleider | {label} {n}"],
        call=["Bel ons op {n}.", "Bel {n} om uw afspraak te verzetten.", "Vragen over uw factuur? Bel {n}.",
              "Draai {n} en vraag naar Sanne.", "Eén telefoontje naar {n} is genoeg."],
        bare=["Mevr. de Vries, {n}, tweede verdieping", "Buiten kantoortijden: {n}",
              "Contactpersoon: dhr. Jansen ({n})",
              "Wij zijn bereikbaar op {n}.", "Hoofdkantoor: {n}", "Praktijk dr. Bakker {n}",
              "'s Nachts en in het weekend: {n}", "{n} (alleen op werkdagen)", "Receptie - {n}",
              "Meneer Visser is direct bereikbaar via {n}."],
        tricky=["Administratie: {n}", "Vragen over uw bestelling? {n}"],
        other=[("Factuurnummer", "id"), ("Factuur nr.", "id"), ("Bestelnummer:", "id"), ("Ordernummer", "id"),
               ("Rekeningnummer", "id"), ("Klantnummer:", "id"), ("Klant nr.", "id"), ("Referentie:", "id"),
               ("Kenmerk", "id"), ("Serienummer", "id"), ("Artikelnummer", "id"), ("Zendingnummer", "id"),
               ("Dossiernummer", "id"), ("Btw-nummer", "id"), ("Polisnummer", "id")],
        filler=["Hartelijk dank voor uw brief.", "Met vriendelijke groet,", "Geachte heer, mevrouw,",
                "De levering vindt binnen drie werkdagen plaats.", "Notulen van de vergadering"],
        contact_head="Naam\tAfdeling\tTelefoon\tE-mail", order_head="Factuurnr.\tDatum\tBedrag\tKlant",
        split_head="Landnummer\tNummer\tContact", area_head="Netnummer\tAbonneenummer\tNaam",
        departments=["Verkoop", "Inkoop", "Administratie", "Magazijn", "Marketing", "ICT", "Personeelszaken",
                     "Receptie", "Logistiek"],
        date_word="op", amount_word="Totaal", time_word="om"),
    "pt": dict(
        labels=["Tel.", "Tel:", "Telefone:", "Fax:", "Celular:", "Cel.", "WhatsApp:", "Central de atendimento:"],
        labelled=["Para mais informações: {label} {n}", "{label} {n}", "{label} {n} (seg. a sex.)",
                  "Secretaria, {label} {n}", "Matriz {label} {n}", "João Silva | Gerente comercial | {label} {n}"],
        call=["Ligue para {n}.", "Ligue {n} para remarcar.", "Dúvidas sobre a fatura? Ligue {n}.",
              "Disque {n} e peça para falar com Ana.", "Basta ligar para {n}."],
        bare=["Sra. Souza, {n}, segundo andar", "Fora do horário: {n}", "Contato: Sr. Oliveira ({n})",
              "Estamos no {n} de segunda a sexta.", "Sede: {n}", "Consultório Dr. Costa {n}",
              "Noites e fins de semana: {n}", "{n} (somente dias úteis)", "Portaria - {n}",
              "O Sr. Almeida atende no {n}."],
        tricky=["Financeiro: {n}", "Dúvidas sobre o pedido? {n}"],
        other=[("Fatura n.º", "id"), ("Número da fatura", "id"), ("Pedido n.º", "id"), ("Número do pedido:", "id"),
               ("Conta", "id"), ("Número da conta", "id"), ("Código do cliente", "id"), ("Referência:", "id"),
               ("Número de série", "id"), ("Artigo", "id"), ("Código de rastreamento", "id"), ("Protocolo", "id"),
               ("Processo n.º", "id"), ("Nota fiscal", "id")],
        filler=["Agradecemos o seu contato.", "Atenciosamente,", "Prezados senhores,",
                "A entrega será feita em três dias úteis.", "Ata da reunião"],
        contact_head="Nome\tSetor\tTelefone\tE-mail", order_head="N.º fatura\tData\tValor\tCliente",
        split_head="DDI\tNúmero\tContato", area_head="DDD\tNúmero\tNome",
        departments=["Vendas", "Compras", "Financeiro", "Estoque", "Marketing", "TI", "Recursos Humanos", "Recepção",
                     "Logística"],
        date_word="em", amount_word="Total", time_word="às"),
    "pl": dict(
        labels=["Tel.", "tel.", "Tel.:", "Telefon:", "Faks:", "Fax:", "Tel. kom.", "Komórka:", "Infolinia:"],
        labelled=["W razie pytań: {label} {n}", "{label} {n}", "{label} {n} (pn.-pt.)", "Sekretariat, {label} {n}",
                  "Centrala {label} {n}", "Jan Kowalski | Kierownik sprzedaży | {label} {n}"],
        call=["Zadzwoń: {n}", "Prosimy dzwonić pod numer {n}.", "Pytania o fakturę? Zadzwoń pod {n}.",
              "Wybierz {n} i poproś o panią Annę.", "Wystarczy zadzwonić: {n}"],
        bare=["Pani Kowalska, {n}, pokój 3", "Po godzinach: {n}", "Osoba kontaktowa: pan Nowak ({n})",
              "Jesteśmy dostępni pod {n}.", "Siedziba firmy: {n}", "Gabinet dr. Wiśniewskiego {n}",
              "W nocy i w weekendy: {n}", "{n} (tylko w dni robocze)", "Recepcja - {n}",
              "Pan Zieliński jest dostępny pod numerem {n}."],
        tricky=["Księgowość: {n}", "Pytania o zamówienie? {n}"],
        other=[("Faktura nr", "id"), ("Numer faktury", "id"), ("Zamówienie nr", "id"), ("Nr zamówienia:", "id"),
               ("Numer konta", "id"), ("Nr klienta", "id"), ("Numer referencyjny", "id"), ("Nr seryjny", "id"),
               ("Numer przesyłki", "id"), ("Sprawa nr", "id"), ("Nr polisy", "id")],
        filler=["Dziękujemy za list.", "Z poważaniem", "Szanowni Państwo,",
                "Dostawa nastąpi w ciągu trzech dni roboczych.",
                "Protokół ze spotkania"],
        contact_head="Imię i nazwisko\tDział\tTelefon\tE-mail", order_head="Nr faktury\tData\tKwota\tKlient",
        split_head="Kierunkowy\tNumer\tKontakt", area_head="Kierunkowy\tNumer\tNazwisko",
        departments=["Sprzedaż", "Zakupy", "Księgowość", "Magazyn", "Marketing", "IT", "Kadry", "Recepcja",
                     "Logistyka"],
        date_word="dnia", amount_word="Razem", time_word="o"),
    "sv": dict(
        labels=["Tel.", "Tel:", "Telefon:", "Fax:", "Mobil:", "Växel:", "Direkt:", "Mob."],
        labelled=["Vid frågor: {label} {n}", "{label} {n}", "{label} {n} (mån-fre)", "Reception, {label} {n}",
                  "Huvudkontor {label} {n}", "Erik Johansson | Försäljningschef | {label} {n}"],
        call=["Ring oss på {n}.", "Ring {n} för att boka om.", "Frågor om fakturan? Ring {n}.",
              "Slå {n} och fråga efter Maria.", "Det räcker att ringa {n}."],
        bare=["Anna Lind, {n}, plan två", "Utanför kontorstid: {n}", "Kontaktperson: Erik Berg ({n})",
              "Du når oss på {n}.", "Huvudkontor: {n}", "Tandläkare Nilsson {n}", "Kvällar och helger: {n}",
              "{n} (endast vardagar)", "Reception - {n}", "Lars Holm når du direkt på {n}."],
        tricky=["Ekonomiavdelningen: {n}", "Frågor om din order? {n}"],
        other=[("Fakturanummer", "id"), ("Faktura nr", "id"), ("Ordernummer:", "id"), ("Beställning", "id"),
               ("Kontonummer", "id"), ("Kundnummer:", "id"), ("Referens:", "id"), ("Serienummer", "id"),
               ("Artikelnummer", "id"), ("Kollinummer", "id"), ("Ärende", "id"), ("OCR-nummer", "id"),
               ("Bankgiro", "id")],
        filler=["Tack för ditt brev.", "Med vänliga hälsningar", "Hej!", "Leveransen sker inom tre arbetsdagar.",
                "Protokoll från mötet"],
        contact_head="Namn\tAvdelning\tTelefon\tE-post", order_head="Fakturanr\tDatum\tBelopp\tKund",
        split_head="Landsnummer\tNummer\tKontakt", area_head="Riktnummer\tNummer\tNamn",
        departments=["Försäljning", "Inköp", "Ekonomi", "Lager", "Marknad", "IT", "Personal", "Reception", "Logistik"],
        date_word="den", amount_word="Summa", time_word="kl."),
    "cs": dict(
        labels=["Tel.", "tel.", "Tel.:", "Telefon:", "Fax:", "Mobil:", "Infolinka:", "Ústředna:"],
        labelled=["V případě dotazů: {label} {n}", "{label} {n}", "{label} {n} (po-pá)", "Sekretariát, {label} {n}",
                  "Centrála {label} {n}", "Jan Novák | Obchodní ředitel | {label} {n}"],
        call=["Zavolejte nám na {n}.", "Volejte {n}.", "Dotazy k faktuře? Volejte {n}.",
              "Vytočte {n} a ptejte se po paní Marii.", "Stačí zavolat na {n}."],
        bare=["Paní Nováková, {n}, druhé patro", "Mimo pracovní dobu: {n}", "Kontaktní osoba: pan Dvořák ({n})",
              "Jsme k zastižení na {n}.", "Sídlo firmy: {n}", "Ordinace MUDr. Horák {n}", "V noci a o víkendu: {n}",
              "{n} (jen v pracovní dny)", "Recepce - {n}", "Pana Černého zastihnete na {n}."],
        tricky=["Účtárna: {n}", "Dotazy k objednávce? {n}"],
        other=[("Číslo faktury", "id"), ("Faktura č.", "id"), ("Číslo objednávky:", "id"), ("Objednávka č.", "id"),
               ("Číslo účtu", "id"), ("Zákaznické číslo", "id"), ("Číslo zákazníka:", "id"), ("Variabilní symbol",
                "id"),
               ("Sériové číslo", "id"), ("Číslo zásilky", "id"), ("Spis č.", "id")],
        filler=["Děkujeme za Váš dopis.", "S pozdravem", "Vážení,", "Dodávka proběhne do tří pracovních dnů.",
                "Zápis z porady"],
        contact_head="Jméno\tOddělení\tTelefon\tE-mail", order_head="Č. faktury\tDatum\tČástka\tZákazník",
        split_head="Předvolba\tČíslo\tKontakt", area_head="Předvolba\tČíslo\tJméno",
        departments=["Prodej", "Nákup", "Účtárna", "Sklad", "Marketing", "IT", "Personální", "Recepce", "Logistika"],
        date_word="dne", amount_word="Celkem", time_word="v"),
    "ja": dict(
        labels=["TEL", "TEL:", "Tel.", "電話:", "電話番号:", "FAX:", "携帯:", "フリーダイヤル"],
        labelled=["お問い合わせ: {label} {n}", "{label} {n}", "{label} {n}（平日9時～17時）", "受付 {label} {n}", "本社 {label} {n}",
                  "山本太郎 | 営業部長 | {label} {n}"],
        call=["お電話は{n}まで。", "{n}までお電話ください。", "ご請求についてのお問い合わせは{n}へお電話ください。", "{n}にお電話のうえ、担当の高橋をお呼びください。", "お気軽に{n}へ"],
        bare=["山田様 {n} 2階", "営業時間外: {n}", "担当: 佐藤 ({n})", "{n}（代表）", "本社 {n}", "田中クリニック {n}", "夜間・休日 {n}", "{n}（平日のみ）",
              "受付 - {n}", "鈴木まで直通 {n}"],
        tricky=["経理部: {n}", "ご注文について: {n}"],
        other=[("請求書番号", "id"), ("注文番号", "id"), ("ご注文番号:", "id"), ("口座番号", "id"), ("顧客番号", "id"),
               ("お客様番号:", "id"), ("参照番号", "id"), ("製造番号", "id"), ("品番", "id"), ("追跡番号", "id"),
               ("受付番号", "id")],
        filler=["いつもお世話になっております。", "よろしくお願いいたします。", "拝啓", "3営業日以内に発送いたします。",
                "会議議事録"],
        contact_head="氏名\t部署\t電話\tメール", order_head="請求書番号\t日付\t金額\t顧客",
        split_head="国番号\t番号\t担当", area_head="市外局番\t番号\t氏名",
        departments=["営業部", "購買部", "経理部", "倉庫", "総務部", "情報システム部", "人事部", "受付", "物流部"],
        date_word="", amount_word="合計", time_word=""),
}

# Postcodes and places of each region, as addresses show them.
POSTCODES = {
    "US": lambda r: "%s, NY %05d" % (r.choice(["Albany", "Buffalo", "Ithaca"]), r.randint(10001, 14925))
    if r.random() < 0.5 else "Austin, TX %05d-%04d" % (r.randint(73301, 78799), r.randint(1, 9999)),
    "GB": lambda r: "London %s%d %d%s" % (r.choice(["SW", "EC", "N", "W"]), r.randint(1, 19), r.randint(1, 9),
                                          r.choice(["AA", "BX", "QT", "HZ"])),
    "DE": lambda r: "%s %d, %05d %s" % (r.choice(["Hauptstraße", "Bahnhofstr.", "Lindenweg"]), r.randint(1, 120),
                                        r.randint(10115, 99998), r.choice(["Berlin", "Köln", "Leipzig"])),
    "FR": lambda r: "%d rue de la Paix, %05d %s" % (r.randint(1, 80), r.randint(10000, 95999),
                                                    r.choice(["Paris", "Lyon", "Lille"])),
    "IT": lambda r: "Via Roma %d, %05d %s" % (r.randint(1, 200), r.randint(10, 98168), r.choice(["Roma", "Milano"])),
    "ES": lambda r: "Calle Mayor %d, %05d %s" % (r.randint(1, 90), r.randint(1001, 52080),
                                                 r.choice(["Madrid", "Sevilla"])),
    "NL": lambda r: "Damrak %d, %04d %s Amsterdam" % (r.randint(1, 99), r.randint(1011, 9999),
                                                      r.choice(["AB", "CD", "KL", "XZ"])),
    "BE": lambda r: "Rue Neuve %d, %04d %s" % (r.randint(1, 99), r.randint(1000, 9992),
                                               r.choice(["Bruxelles", "Liège"])),
    "CH": lambda r: "Bahnhofstrasse %d, CH-%04d %s" % (r.randint(1, 99), r.randint(1000, 9658),
                                                       r.choice(["Zürich", "Bern"])),
    "AT": lambda r: "Ringstraße %d, A-%04d %s" % (r.randint(1, 99), r.randint(1010, 9992), r.choice(["Wien", "Graz"])),
    "PL": lambda r: "ul. Długa %d, %02d-%03d %s" % (r.randint(1, 99), r.randint(0, 99), r.randint(0, 999),
                                                    r.choice(["Warszawa", "Kraków"])),
    "SE": lambda r: "Storgatan %d, %03d %02d %s" % (r.randint(1, 99), r.randint(100, 984), r.randint(0, 99),
                                                    r.choice(["Stockholm", "Göteborg"])),
    "BR": lambda r: "Av. Paulista, %d - CEP %05d-%03d São Paulo" % (r.randint(1, 2000), r.randint(1000, 99999),
                                                                      r.randint(0, 999)),
    "IN": lambda r: "%d MG Road, %s - %d" % (r.randint(1, 300), r.choice(["New Delhi", "Pune", "Mumbai"]),
                                             r.randint(110001, 855117)),
    "JP": lambda r: "〒%03d-%04d 東京都千代田区%d-%d-%d" % (r.randint(100, 999), r.randint(0, 9999), r.randint(1, 9),
                                                          r.randint(1, 20), r.randint(1, 30)),
    "AU": lambda r: "%d George St, Sydney NSW %04d" % (r.randint(1, 400), r.randint(2000, 2999)),
    "CZ": lambda r: "Václavské nám. %d, %03d %02d Praha" % (r.randint(1, 99), r.randint(100, 199), r.randint(0, 99)),
    "MX": lambda r: "Av. Reforma %d, C.P. %05d CDMX" % (r.randint(1, 500), r.randint(1000, 16999)),
}
IBAN_COUNTRY = {"US": "DE", "IN": "GB", "JP": "DE", "AU": "GB", "MX": "ES", "CH": "CH", "BR": "BR"}
IBAN_LENGTH = {"DE": 22, "GB": 22, "FR": 27, "IT": 27, "ES": 24, "NL": 18, "BE": 16, "CH": 21, "AT": 20, "PL": 28,
               "SE": 24, "BR": 29, "CZ": 24}


def digits_of(text):
    return "".join(str(int(c)) for c in text if c.isdigit())


def luhn_complete(prefix_digits):
    """Appends the Luhn check digit."""
    total = 0
    for i, c in enumerate(reversed(prefix_digits)):
        d = int(c)
        if i % 2 == 0:
            d *= 2
            if d > 9:
                d -= 9
        total += d
    return prefix_digits + str((10 - total % 10) % 10)


class Numbers:
    """Valid numbers of one region: the examples of each of its types, and others of the same type made from them."""

    def __init__(self, region, rng):
        self.region = region
        self.by_type = []
        for number_type, weight in TYPES:
            example = pn.example_number_for_type(region, number_type)
            if example is None:
                continue
            made = {pn.format_number(example, Fmt.E164): example}
            nsn = pn.national_significant_number(example)
            for _ in range(400):
                if len(made) >= 40:
                    break
                keep = rng.randint(min(2, len(nsn) - 2), max(2, len(nsn) - 3))
                length = len(nsn) + (rng.choice([-1, 0, 0, 0, 1]) if number_type == Type.FIXED_LINE else 0)
                candidate = nsn[:keep] + "".join(rng.choice("0123456789") for _ in range(max(0, length - keep)))
                try:
                    number = pn.parse("+%d%s" % (example.country_code, candidate))
                except pn.NumberParseException:
                    continue
                found = pn.number_type(number)
                same = found == number_type or (found == Type.FIXED_LINE_OR_MOBILE and
                                                number_type in (Type.FIXED_LINE, Type.MOBILE))
                if pn.is_valid_number_for_region(number, region) and same:
                    made[pn.format_number(number, Fmt.E164)] = number
            self.by_type.append((weight, list(made.values())))

    def pick(self, rng, mobile_or_fixed=False):
        choices = self.by_type[:2] if mobile_or_fixed else self.by_type
        weights = [w for w, _ in choices]
        _, numbers = rng.choices(choices, weights)[0]
        return rng.choice(numbers)


def trunk_prefix(region):
    return pn.PhoneMetadata.metadata_for_region(region).national_prefix or ""


def international_prefix(region, rng):
    """The prefix that stands for "+" in the region; now and then the 00 of most of the world, as a letterhead from
    abroad copied into a document shows it."""
    own = {"US": "011 ", "JP": "010 ", "AU": "0011 ", "BR": rng.choice(["0021 ", "0015 "])}
    if region in own and rng.random() < 0.8:
        return own[region]
    return rng.choice(["00", "00 "])


def national_groups(number):
    """The national form cut after its area code (with the trunk prefix and any bracket), the rest apart; a number
    without an area code is cut after its first group."""
    text = pn.format_number(number, Fmt.NATIONAL)
    area = pn.length_of_geographical_area_code(number)
    if area > 0:
        nsn = pn.national_significant_number(number)
        wanted = len(digits_of(text)) - len(nsn) + area
        seen = 0
        for at, char in enumerate(text):
            seen += char.isdigit()
            if seen == wanted:
                end = at + 1 + (text[at + 1:at + 2] == ")")
                rest = text[end:].lstrip(" -/")
                if rest:
                    return text[:end], rest
                break
    for separator in [") ", " ", "-"]:
        at = text.find(separator)
        if at > 0:
            head = text[:at + (1 if separator == ") " else 0)]
            return head, text[at + len(separator):]
    return text, ""


def write_number(rng, number, region, foreign):
    """Returns (written, form) for a number in a document of region: foreign numbers are written internationally."""
    cc = "+%d" % number.country_code
    national = pn.format_number(number, Fmt.NATIONAL)
    international = pn.format_number(number, Fmt.INTERNATIONAL)
    nsn = pn.national_significant_number(number)
    own = pn.region_code_for_number(number)
    trunk = trunk_prefix(own)
    forms = []
    if not foreign:
        forms += [("national", 26), ("compact national", 4), ("dotted national", 5 if region != "JP" else 1),
                  ("dashed national", 3)]
        if "(" not in national and region in BRACKETED_AREA:
            forms.append(("bracketed area", 2))
        if region in SLASHED and trunk and " " in national:
            forms.append(("slashed", 10))
        if region in NANP:
            forms.append(("1-prefixed", 3))
        if region == "JP":
            forms.append(("full-width", 3))
        if pn.length_of_geographical_area_code(number) > 0:
            forms.append(("split area", 3))
    forms += [("international", 18 if not foreign else 30), ("E.164", 5), ("tel: link", 4),
              ("dashed international", 3), ("split country code", 3), ("whois dotted", 1)]
    if foreign or region in DOMESTIC_IDD:
        forms.append(("idd", 7))
    # The "(0)" stands for the trunk prefix, so only before a number whose national form begins with it (not
    # before Australia's 1300 numbers); Italy's leading 0 belongs to the number and stays in the E.164 form.
    if own in BRACKETED_ZERO and national.startswith("0") and (trunk == "0" or own == "IT"):
        forms.append(("(0)", 9))
    names, weights = zip(*forms)
    form = rng.choices(names, weights)[0]
    if form == "national":
        written = national
    elif form == "compact national":
        written = digits_of(national)
    elif form == "dotted national":
        written = ".".join(g for g in national.replace("(", "").replace(")", "").replace("-", " ").split(" ") if g)
    elif form == "dashed national":
        written = "-".join(g for g in national.replace("(", "").replace(")", "").replace("-", " ").split(" ") if g)
    elif form == "bracketed area":
        head, rest = national_groups(number)
        written = "(%s) %s" % (head, rest) if rest else national
    elif form == "slashed":
        head, rest = national_groups(number)
        rest = rest if rng.random() < 0.6 else rest.replace(" ", "")
        if own == "BE" and rng.random() < 0.5:
            rest = rest.replace(" ", ".", 1)
        written = "%s/%s" % (head, rest)
    elif form == "1-prefixed":
        written = "1-" + "-".join(g for g in national.replace("(", "").replace(")", "").replace("-", " ").split() if g)
    elif form == "full-width":
        written = national.translate({ord(c): ord(c) - ord("0") + 0xFF10 for c in "0123456789"} | {ord("-"): 0xFF0D})
    elif form == "international":
        written = international
    elif form == "E.164":
        written = pn.format_number(number, Fmt.E164)
    elif form == "tel: link":
        written = rng.choice([pn.format_number(number, Fmt.RFC3966), "tel:" + pn.format_number(number, Fmt.E164)])
    elif form == "dashed international":
        written = cc + "-" + "-".join(international[len(cc):].replace("-", " ").split())
    elif form == "whois dotted":
        written = "%s.%s" % (cc, nsn)
    elif form == "idd":
        written = international_prefix(region, rng) + international[1:]
    elif form == "(0)":
        rest = international[len(cc) + 1:]
        if own == "IT":
            rest = rest[1:]
        written = "%s %s%s" % (cc, rng.choice(["(0)", "(0) "]), rest)
    elif form == "split country code":
        written = "%s\t%s" % (cc if region in NANP or rng.random() < 0.7 else "00" + cc[1:],
                              international[len(cc) + 1:])
    elif form == "split area":
        head, rest = national_groups(number)
        written = "%s\t%s" % (head, rest) if rest else national
        if not rest:
            form = "national"
    # Spaces of other kinds, as word processors and web pages put them into numbers.
    if " " in written and not written.startswith("tel:") and rng.random() < 0.12:
        space = rng.choice(SPACES)
        written = written.replace(" ", space) if rng.random() < 0.6 else written.replace(" ", space, 1)
        form += " + " + {"\u00a0": "no-break space", "\u202f": "narrow no-break space", "\u2009": "thin space"}[space]
    return written, form


def write_extension(rng, written):
    if written.startswith("tel:"):
        return ";ext=%d" % rng.randint(1, 999)
    return rng.choice([" ext. %d", " ext %d", " x%d", " x %d", " extension %d", " Ext. %d"]) % rng.randint(1, 9999)


class Document:
    def __init__(self, region, name):
        self.region = region
        self.name = name
        self.lines = []
        self.truth = []
        self.decoys = []

    def add(self, text, numbers=(), decoys=()):
        assert "\n" not in text and "\f" not in text and "\r" not in text
        line = len(self.lines) + 1
        self.lines.append(text)
        file = "%s/%s" % (self.region, self.name)
        for entry in numbers:
            assert entry["written"] in text, (entry, text)
            self.truth.append(dict(file=file, line=line, **entry))
        for kind, decoy in decoys:
            assert decoy in text, (decoy, text)
            self.decoys.append(dict(file=file, line=line, kind=kind, text=decoy))


class Writer:
    def __init__(self, region, rng):
        self.region = region
        self.rng = rng
        self.numbers = Numbers(region, rng)
        self.foreign = {r: Numbers(r, rng) for r in rng.sample([x for x in REGIONS if x != region], 4)}

    def number(self, context, allow_split=True, allow_ext=True):
        """A number written some way: (text, truth entry)."""
        rng = self.rng
        foreign = rng.random() < 0.12
        pool = self.foreign[rng.choice(sorted(self.foreign))] if foreign else self.numbers
        while True:
            number = pool.pick(rng)
            written, form = write_number(rng, number, self.region, foreign)
            if allow_split or "\t" not in written:
                break
        extension = ""
        text = written
        if allow_ext and "\t" not in written and rng.random() < 0.05:
            extension_text = write_extension(rng, written)
            extension = digits_of(extension_text)
            text = written + extension_text
            form += " + extension"
        return text, dict(e164=pn.format_number(number, Fmt.E164), written=written, extension=extension,
                          region=self.region, form=form, context=context)

    # Decoys: (kind, text) of something that is no phone number.
    def decoy(self, kind=None):
        rng, region = self.rng, self.region
        kinds = ["date", "time", "amount", "coordinates", "version", "decimal", "iban", "isbn", "card", "postcode",
                 "national id", "id number"]
        kind = kind or rng.choice(kinds)
        y, m, d = rng.randint(1990, 2030), rng.randint(1, 12), rng.randint(1, 28)
        if kind == "date":
            text = rng.choice(["%04d-%02d-%02d" % (y, m, d), "%02d.%02d.%04d" % (d, m, y), "%d.%d.%04d" % (d, m, y),
                               "%02d/%02d/%04d" % (m, d, y), "%02d/%02d/%04d" % (d, m, y),
                               "%02d.%02d.%02d" % (d, m, y % 100),
                               "%04d-%02d-%02d %02d:%02d:%02d" % (y, m, d, rng.randint(0, 23), rng.randint(0, 59),
                                                                  rng.randint(0, 59)),
                               "%04d/%02d/%02d" % (y, m, d), "%02d-%02d-%04d" % (d, m, y), "%04d%02d%02d" % (y, m, d),
                               "%02d.%02d.%04d - %02d.%02d.%04d" % (d, m, y, rng.randint(1, 28), m, y)])
        elif kind == "time":
            h, mi, s = rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)
            text = rng.choice(["%02d:%02d" % (h, mi), "%02d:%02d:%02d" % (h, mi, s), "%d.%02d" % (h, mi),
                               "%02dh%02d" % (h, mi), "%02d:%02d-%02d:%02d" % (h, mi, (h + 2) % 24, mi),
                               "%02d:%02d:%02d.%03d" % (h, mi, s, rng.randint(0, 999))])
        elif kind == "amount":
            whole = rng.randint(1000, 99999999)
            cents = rng.randint(0, 99)
            en = "{:,}".format(whole)
            eu = en.replace(",", ".")
            sp = en.replace(",", rng.choice([" ", "\u00a0", "\u202f", "\u2009"]))
            ch = en.replace(",", "'")
            text = rng.choice(["$%s.%02d" % (en, cents), "%s,%02d €" % (eu, cents), "€ %s,%02d" % (eu, cents),
                               "%s,%02d €" % (sp, cents), "CHF %s.%02d" % (ch, cents), "£%s" % en,
                               "R$ %s,%02d" % (eu, cents), "%s,%02d zł" % (sp, cents), "%s kr" % sp,
                               "%s Kč" % sp, "¥%s" % en, "US$ %s.%02d" % (en, cents), "%s.%02d" % (en, cents),
                               "%s,%02d" % (eu, cents), "₹%s" % self.indian_grouping(whole),
                               "%s.%02d EUR" % (en, cents)])
        elif kind == "coordinates":
            lat, lon = rng.uniform(-60, 70), rng.uniform(-170, 170)
            degrees = "%d°%02d'%04.1f\"N %d°%02d'%04.1f\"E" % (abs(lat), rng.randint(0, 59), rng.uniform(0, 59),
                                                             abs(lon), rng.randint(0, 59), rng.uniform(0, 59))
            text = rng.choice(["%.6f, %.6f" % (lat, lon), "%.5f %.5f" % (lat, lon), "%.4f,%.4f" % (lat, lon), degrees,
                               "lat %.7f lon %.7f" % (lat, lon), "%.6f;%.6f" % (lat, lon)])
        elif kind == "version":
            text = rng.choice(["v%d.%d.%d" % (rng.randint(0, 30), rng.randint(0, 99), rng.randint(0, 999)),
                               "Version %d.%d.%d.%d" % (rng.randint(1, 20), rng.randint(0, 9),
                                                        rng.randint(10000, 30000), rng.randint(100, 9999)),
                               "%d.%d.%d-%d" % (rng.randint(1, 9), rng.randint(0, 40), rng.randint(0, 200),
                                                rng.randint(1, 9)),
                               "%d.%d.%d.%d" % (rng.randint(10, 223), rng.randint(0, 255), rng.randint(0, 255),
                                                rng.randint(1, 254)),
                               "build %d.%02d.%02d.%d" % (y, m, d, rng.randint(1, 999))])
        elif kind == "decimal":
            text = rng.choice(["%.10f" % rng.random(), "%.12f" % rng.uniform(0, 100), "-%.10f" % rng.random(),
                               "%.9f" % rng.uniform(100, 999), "%.15g" % rng.uniform(1, 10),
                               "%.9E" % rng.uniform(1e9, 9e11), "0,%010d" % rng.randint(0, 10 ** 10 - 1)])
        elif kind == "iban":
            text = self.iban()
        elif kind == "isbn":
            body = rng.choice(["978", "979"]) + "".join(rng.choice("0123456789") for _ in range(9))
            check = (10 - sum(int(c) * (1 if i % 2 == 0 else 3) for i, c in enumerate(body)) % 10) % 10
            full = body + str(check)
            text = rng.choice(["%s-%s-%s-%s-%s" % (full[:3], full[3], full[4:7], full[7:12], full[12]),
                               "%s-%s-%s-%s-%s" % (full[:3], full[3:5], full[5:9], full[9:12], full[12]), full,
                               "%s %s %s %s %s" % (full[:3], full[3], full[4:7], full[7:12], full[12])])
        elif kind == "card":
            brand = rng.choice(["4", "51", "55", "37", "6011"])
            length = 15 if brand == "37" else 16
            card = luhn_complete(brand + "".join(rng.choice("0123456789") for _ in range(length - len(brand) - 1)))
            if length == 15:
                text = "%s %s %s" % (card[:4], card[4:10], card[10:])
            else:
                text = rng.choice([" ", "-", "", "\u00a0"]).join(card[i:i + 4] for i in range(0, 16, 4))
        elif kind == "postcode":
            text = POSTCODES[region](rng)
        elif kind == "national id":
            text = self.national_id()
        else:
            text = self.id_number()
        return kind, text

    def indian_grouping(self, whole):
        s = str(whole)
        head, tail = s[:-3], s[-3:]
        groups = []
        while len(head) > 2:
            groups.insert(0, head[-2:])
            head = head[:-2]
        if head:
            groups.insert(0, head)
        return ",".join(groups + [tail]) + ".00"

    def iban(self):
        rng = self.rng
        country = IBAN_COUNTRY.get(self.region, self.region)
        length = IBAN_LENGTH[country]
        bban = "".join(rng.choice("0123456789") for _ in range(length - 4))
        if country == "GB":
            bban = "NWBK" + bban[4:]
        if country == "NL":
            bban = "ABNA" + bban[4:]
        numeric = "".join(str(int(c, 36)) for c in bban + country + "00")
        check = 98 - int(numeric) % 97
        iban = "%s%02d%s" % (country, check, bban)
        return " ".join(iban[i:i + 4] for i in range(0, len(iban), 4)) if rng.random() < 0.7 else iban

    def national_id(self):
        """Identity and tax numbers of the region, with the word that names them."""
        rng, r = self.rng, self.region
        n = lambda k: "".join(rng.choice("0123456789") for _ in range(k))
        table = {
            "US": ["SSN %s-%s-%s" % (n(3), n(2), n(4)), "EIN %s-%s" % (n(2), n(7))],
            "GB": ["NHS number %s %s %s" % (n(3), n(3), n(4)), "Company No. %s" % n(8)],
            "DE": ["Steuernummer %s/%s/%s" % (n(2), n(3), n(5)), "Steuer-ID %s %s %s %s" % (n(2), n(3), n(3), n(3)),
                   "Sozialversicherungsnummer %s %s" % (n(8), n(4))],
            "FR": ["SIRET %s %s %s %s" % (n(3), n(3), n(3), n(5)), "SIREN %s %s %s" % (n(3), n(3), n(3)),
                   "N° de sécurité sociale %s %s %s %s %s %s" % (rng.choice("12"), n(2), n(2), n(2), n(3), n(3))],
            "IT": ["Partita IVA %s" % n(11), "Codice cliente %s" % n(10)],
            "ES": ["DNI %s-%s" % (n(8), rng.choice("TRWAGMYFPDX")), "CIF B%s" % n(8)],
            "NL": ["BSN %s" % n(9), "KvK-nummer %s" % n(8)],
            "BE": ["Numéro d'entreprise 0%s.%s.%s" % (n(3), n(3), n(3)), "Rijksregisternummer %s.%s.%s-%s.%s" %
                   (n(2), n(2), n(2), n(3), n(2))],
            "CH": ["AHV-Nr. 756.%s.%s.%s" % (n(4), n(4), n(2)), "UID CHE-%s.%s.%s" % (n(3), n(3), n(3))],
            "AT": ["Sozialversicherungsnummer %s %s" % (n(4), n(6)), "Firmenbuchnummer FN %s%s" % (n(6),
                                                                                              rng.choice("abdfkm"))],
            "PL": ["NIP %s-%s-%s-%s" % (n(3), n(3), n(2), n(2)), "PESEL %s" % n(11), "REGON %s" % n(9)],
            "SE": ["Personnummer %s-%s" % (n(8), n(4)), "Org.nr %s-%s" % (n(6), n(4))],
            "BR": ["CPF %s.%s.%s-%s" % (n(3), n(3), n(3), n(2)), "CNPJ %s.%s.%s/0001-%s" % (n(2), n(3), n(3), n(2))],
            "IN": ["Aadhaar %s %s %s" % (n(4), n(4), n(4)), "PAN ABCDE%sF" % n(4), "GSTIN 27%sZ%s" % (n(10), n(1))],
            "JP": ["マイナンバー %s %s %s" % (n(4), n(4), n(4)), "法人番号 %s" % n(13)],
            "AU": ["ABN %s %s %s %s" % (n(2), n(3), n(3), n(3)), "TFN %s %s %s" % (n(3), n(3), n(3)),
                   "ACN %s %s %s" % (n(3), n(3), n(3))],
            "CZ": ["IČO %s" % n(8), "DIČ CZ%s" % n(8), "Rodné číslo %s/%s" % (n(6), n(4))],
            "MX": ["RFC ABC%s%s" % (n(6), n(3)), "CURP ABCD%sHDFRRN%s" % (n(6), n(2))],
        }
        return rng.choice(table[r])

    def id_number(self):
        """An order, invoice, account or customer number with its label; most of them valid as phone numbers."""
        label, _ = self.rng.choice(LANG[self.rng.choice(LANGUAGES[self.region])]["other"])
        return "%s %s" % (label, self.id_digits())

    def id_digits(self):
        rng = self.rng
        number = self.numbers.pick(rng, mobile_or_fixed=True)
        national = digits_of(pn.format_number(number, Fmt.NATIONAL))
        digits = rng.choice([national, national, pn.national_significant_number(number),
                             "%d%s" % (number.country_code, pn.national_significant_number(number)),
                             "%d" % rng.randint(10 ** 6, 10 ** 12), "1" + "".join(rng.choice("0123456789")
                                                                                for _ in range(10)),
                             "%d-%05d" % (rng.randint(2015, 2026), rng.randint(1, 99999))])
        if rng.random() < 0.15 and len(digits) >= 8 and digits.isdigit():
            digits = "%s %s" % (digits[:4], digits[4:])
        return digits


def write_document(writer, index, rng):
    region = writer.region
    language = rng.choice(LANGUAGES[region])
    words = LANG[language]
    doc = Document(region, "%s-%03d.txt" % (region.lower(), index))
    kind = index % 4  # a letter, a contact list, an invoice with a table, a web page

    def labelled_line():
        text, entry = writer.number("phone label", allow_split=False)
        label = rng.choice(words["labels"])
        template = rng.choice(words["labelled"])
        if rng.random() < 0.15 and label[-1] in ".:":
            # Label glued to the number, as forms print them.
            line = label + text
        else:
            line = template.format(label=label, n=text)
        numbers = [entry]
        if rng.random() < 0.25:
            # Tel. and Fax on one line.
            text2, entry2 = writer.number("phone label", allow_split=False)
            second = rng.choice([label2 for label2 in words["labels"] if label2 != label])
            line += rng.choice([", ", " / ", " · ", "   ", "; "]) + "%s %s" % (second, text2)
            numbers.append(entry2)
        doc.add(line, numbers)

    def call_line():
        text, entry = writer.number("call words", allow_split=False)
        doc.add(rng.choice(words["call"]).format(n=text), [entry])

    def bare_line():
        text, entry = writer.number("no label", allow_split=False)
        doc.add(rng.choice(words["bare"]).format(n=text), [entry])

    def tricky_line():
        text, entry = writer.number("after a word of other numbers", allow_split=False)
        doc.add(rng.choice(words["tricky"]).format(n=text), [entry])

    def decoy_line(kind=None):
        decoys = [writer.decoy(kind) for _ in range(rng.choice([1, 1, 2]))]
        texts = []
        for decoy_kind, text in decoys:
            if decoy_kind == "date" and words["date_word"]:
                texts.append("%s %s" % (words["date_word"], text))
            elif decoy_kind == "time" and words["time_word"]:
                texts.append("%s %s" % (words["time_word"], text))
            elif decoy_kind == "amount" and rng.random() < 0.5:
                texts.append("%s %s" % (words["amount_word"], text))
            elif decoy_kind == "iban" and rng.random() < 0.7:
                texts.append("IBAN %s" % text)
            elif decoy_kind == "isbn" and rng.random() < 0.6:
                texts.append("ISBN %s" % text)
            elif decoy_kind == "card" and rng.random() < 0.5:
                texts.append("%s %s" % (rng.choice(["Visa", "Mastercard", "Card", "Karte", "Carte", "Tarjeta",
                                                    "Cartão"]), text))
            else:
                texts.append(text)
        filler = rng.choice(words["filler"])
        if len(texts) == 2:
            line = rng.choice(["{a}, {b}", "{a} {b}", "{a}\t{b}", "{a} / {b}"]).format(a=texts[0], b=texts[1])
        else:
            line = rng.choice(["{a}", "{f} {a}", "{a} - {f}", "{a}."]).format(a=texts[0], f=filler)
        doc.add(line, decoys=[d for d in decoys if d[1] in line])

    def mixed_line():
        # A decoy and a number on one line.
        decoy_kind, decoy_text = writer.decoy(rng.choice(["date", "time", "amount", "id number", "postcode",
                                                          "national id", "iban"]))
        text, entry = writer.number("phone label beside a decoy", allow_split=False)
        label = rng.choice(words["labels"])
        line = rng.choice(["{d}, {l} {n}", "{l} {n} ({d})", "{d} - {l} {n}", "{d}\t{l} {n}"]).format(
            d=decoy_text, l=label, n=text)
        doc.add(line, [entry], [(decoy_kind, decoy_text)])

    def contact_table(rows):
        doc.add(words["contact_head"])
        for i in range(rows):
            text, entry = writer.number("table cell", allow_split=False)
            first = rng.choice(["Anna", "Jan", "Marie", "Luca", "Sofia", "Ken", "Eva", "Piotr", "Lars", "Ana"])
            last = rng.choice(["Berg", "Novak", "Rossi", "Silva", "Meyer", "Dubois", "Sato", "Lind", "Kowal"])
            doc.add("%s %s\t%s\t%s\t%s.%s@example.com" % (first, last, rng.choice(words["departments"]), text,
                                                          first.lower(), last.lower()), [entry])

    def split_table(rows):
        area = rng.random() < 0.4
        doc.add(words["area_head"] if area else words["split_head"])
        for i in range(rows):
            text, entry = writer.number("table cells", allow_ext=False)
            tries = 0
            while "\t" not in text and tries < 30:
                text, entry = writer.number("table cells", allow_ext=False)
                tries += 1
            doc.add("%s\t%s" % (text, rng.choice(["Anna Berg", "Sales", "Jan Novak", "Support", "Reception"])),
                    [entry])

    def order_table(rows):
        # Invoice numbers under a column heading: no label on their own line.
        doc.add(words["order_head"])
        for i in range(rows):
            identifier = writer.id_digits() if rng.random() < 0.5 else "%d" % rng.randint(1000, 99999)
            _, date = writer.decoy("date")
            _, amount = writer.decoy("amount")
            doc.add("%s\t%s\t%s\t%s" % (identifier, date, amount, rng.choice(["ACME", "Nordic AB", "Rossi SpA"])),
                    decoys=[("id under a column heading", identifier), ("date", date), ("amount", amount)])

    def sheet_rows(rows):
        # A spreadsheet's export: a label, one long decimal of a numeric cell, and a short figure.
        doc.add("\t".join(["Item", "Share", "Count"]))
        for i in range(rows):
            value = writer.decoy("decimal")[1]
            doc.add("%s %d\t%s\t%d" % (rng.choice(words["departments"]), i + 1, value, rng.randint(1, 999)),
                    decoys=[("decimal", value)])

    def html_line():
        text, entry = writer.number("web link", allow_split=False, allow_ext=False)
        e164 = entry["e164"]
        shown = rng.random() < 0.5
        if shown:
            link = "tel:" + e164
            line = '<a href="%s">%s</a>' % (link, text)
            doc.add(line, [dict(entry), dict(entry, written=link, form="tel: link (href)")])
        else:
            doc.add('<a class="phone" href="tel:%s">%s</a>' % (e164, rng.choice(["Call us", "Anrufen", "Appeler",
                                                                                 "Llamar"])),
                    [dict(entry, written="tel:" + e164, form="tel: link (href)")])

    def filler():
        doc.add(rng.choice(words["filler"]))

    doc.add(rng.choice(["ACME Ltd", "Nordlicht GmbH", "Société Dupont", "Rossi & Figli", "García Hermanos",
                        "Van Dijk B.V.", "Kowalski Sp. z o.o.", "Lindqvist AB", "Souza Ltda", "Tanaka KK",
                        "Novák s.r.o.", "Sharma Pvt Ltd"]))
    doc.add(rng.choice(["", "", writer.decoy("postcode")[1]]))
    if doc.lines[-1]:
        doc.decoys.append(dict(file="%s/%s" % (region, doc.name), line=2, kind="postcode", text=doc.lines[-1]))
    makers = [(labelled_line, 12), (call_line, 4), (bare_line, 6), (tricky_line, 1), (decoy_line, 16),
              (mixed_line, 5), (filler, 6)]
    if kind == 3:
        makers.append((html_line, 8))
    names, weights = zip(*makers)
    for block in range(rng.randint(5, 8)):
        choice = rng.random()
        if choice < 0.18:
            contact_table(rng.randint(3, 8))
        elif choice < 0.26:
            split_table(rng.randint(2, 4))
        elif choice < 0.36 and kind == 2:
            order_table(rng.randint(3, 6))
        elif choice < 0.40:
            sheet_rows(rng.randint(2, 5))
        else:
            for _ in range(rng.randint(3, 7)):
                rng.choices(names, weights)[0]()
        doc.add("")
    return doc


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--seed", type=int, default=29)
    parser.add_argument("--files", type=int, default=24)
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    truth, decoys = [], []
    for region in REGIONS:
        rng = random.Random("%d-%s" % (args.seed, region))
        writer = Writer(region, rng)
        folder = os.path.join(args.folder, "text", region)
        os.makedirs(folder, exist_ok=True)
        for index in range(args.files):
            doc = write_document(writer, index, rng)
            with open(os.path.join(folder, doc.name), "w", encoding="utf-8", newline="\n") as out:
                out.write("\n".join(doc.lines) + "\n")
            truth += doc.truth
            decoys += doc.decoys
    with open(os.path.join(args.folder, "truth.jsonl"), "w", encoding="utf-8") as out:
        for entry in truth:
            out.write(json.dumps(entry, ensure_ascii=False) + "\n")
    with open(os.path.join(args.folder, "decoys.jsonl"), "w", encoding="utf-8") as out:
        for entry in decoys:
            out.write(json.dumps(entry, ensure_ascii=False) + "\n")
    print("%d regions, %d files, %d numbers, %d decoys" % (len(REGIONS), len(REGIONS) * args.files, len(truth),
                                                           len(decoys)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
