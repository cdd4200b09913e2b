<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AlarmRule</name>
    <message>
        <source>Choose the meter the alarm watches (its source and name).</source>
        <translation>Wählen Sie den Messpunkt, den der Alarm überwacht (Quelle und Name).</translation>
    </message>
    <message>
        <source>Give an upper limit, a lower limit, or watch for the meter falling silent.</source>
        <translation>Geben Sie eine obere oder untere Grenze an oder lassen Sie überwachen, ob der Messpunkt verstummt.</translation>
    </message>
    <message>
        <source>A limit must be a number.</source>
        <translation>Eine Grenze muss eine Zahl sein.</translation>
    </message>
    <message>
        <source>The lower limit (%1) is above the upper limit (%2).</source>
        <translation>Die untere Grenze (%1) liegt über der oberen Grenze (%2).</translation>
    </message>
    <message>
        <source>The deadband cannot be negative.</source>
        <translation>Die Hysterese darf nicht negativ sein.</translation>
    </message>
    <message>
        <source>The delay cannot be negative.</source>
        <translation>Die Verzögerung darf nicht negativ sein.</translation>
    </message>
    <message>
        <source>not a number (write it with a point: 2.5)</source>
        <translation>keine Zahl (mit Punkt schreiben: 2.5)</translation>
    </message>
    <message>
        <source>not a whole number from 0 to %1</source>
        <translation>keine ganze Zahl von 0 bis %1</translation>
    </message>
    <message>
        <source>neither 0 nor 1</source>
        <translation>weder 0 noch 1</translation>
    </message>
    <message>
        <source>%1=%2 is %3</source>
        <translation>%1=%2 ist %3</translation>
    </message>
    <message>
        <source>The delay can be a day at most.</source>
        <translation>Die Verzögerung kann höchstens einen Tag betragen.</translation>
    </message>
    <message>
        <source>The deadband (%1) is as wide as the gap between the limits, so the alarm could never clear.</source>
        <translation>Die Hysterese (%1) ist so breit wie der Abstand der Grenzen, daher könnte der Alarm nie enden.</translation>
    </message>
    <message>
        <source>The deadband (%1) reaches past the meter&apos;s range (%2 to %3), so the alarm could never clear.</source>
        <translation>Die Hysterese (%1) reicht über den Bereich des Messpunkts (%2 bis %3) hinaus, daher könnte der Alarm nie enden.</translation>
    </message>
    <message>
        <source>the section&apos;s name is not Alarm and a number from 1</source>
        <translation>der Name des Abschnitts ist nicht Alarm mit einer Zahl ab 1</translation>
    </message>
    <message>
        <source>%1 sections are named %2</source>
        <translation>%1 Abschnitte heißen %2</translation>
    </message>
    <message>
        <source>more than %1 rules</source>
        <translation>mehr als %1 Regeln</translation>
    </message>
</context>
<context>
    <name>AlarmWords</name>
    <message>
        <source>above %1</source>
        <translation>über %1</translation>
    </message>
    <message>
        <source>below %1</source>
        <translation>unter %1</translation>
    </message>
    <message>
        <source>silent</source>
        <translation>verstummt</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>ALARM %1 %2 since %3</source>
        <translation>ALARM %1 %2 seit %3</translation>
    </message>
    <message>
        <source>ALARM %1 %2 %3 since %4</source>
        <translation>ALARM %1 %2 %3 seit %4</translation>
    </message>
    <message>
        <source>, acknowledged</source>
        <translation>, quittiert</translation>
    </message>
    <message>
        <source>Alarm cleared, not acknowledged: %1 %2 from %3 to %4</source>
        <translation>Alarm beendet, nicht quittiert: %1 %2 von %3 bis %4</translation>
    </message>
    <message>
        <source>ALARM %1 %2</source>
        <translation>ALARM %1 %2</translation>
    </message>
    <message>
        <source>Alarm cleared: %1 %2</source>
        <translation>Alarm beendet: %1 %2</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>ALARM, not acknowledged</source>
        <translation>ALARM, nicht quittiert</translation>
    </message>
    <message>
        <source>ALARM, acknowledged</source>
        <translation>ALARM, quittiert</translation>
    </message>
    <message>
        <source>Cleared, not acknowledged</source>
        <translation>Beendet, nicht quittiert</translation>
    </message>
    <message>
        <source>, radio lost</source>
        <translation>, Funkgerät verloren</translation>
    </message>
    <message>
        <source>, no data since %1</source>
        <translation>, keine Daten seit %1</translation>
    </message>
    <message>
        <source>, no data</source>
        <translation>, keine Daten</translation>
    </message>
    <message>
        <source> (raised before the program ended, not acknowledged)</source>
        <translation> (vor dem Programmende ausgelöst, nicht quittiert)</translation>
    </message>
    <message>
        <source>Alarm cleared before the program ended, not acknowledged: %1 %2 from %3</source>
        <translation>Alarm vor dem Programmende beendet, nicht quittiert: %1 %2 ab %3</translation>
    </message>
    <message>
        <source>Not watched: %1</source>
        <translation>Nicht überwacht: %1</translation>
    </message>
    <message>
        <source>Shelved until %1</source>
        <translation>Zurückgestellt bis %1</translation>
    </message>
    <message>
        <source>Shelved until the program ends</source>
        <translation>Zurückgestellt bis zum Programmende</translation>
    </message>
    <message>
        <source>ALARM raised before the program ended, not acknowledged</source>
        <translation>ALARM vor dem Programmende ausgelöst, nicht quittiert</translation>
    </message>
    <message>
        <source>Cleared before the program ended, not acknowledged</source>
        <translation>Vor dem Programmende beendet, nicht quittiert</translation>
    </message>
</context>
<context>
    <name>ChartCsvExport</name>
    <message>
        <source>a save is running already</source>
        <translation>es läuft bereits ein Speichervorgang</translation>
    </message>
    <message>
        <source>the chart was cleared while its points were being saved</source>
        <translation>das Diagramm wurde gelöscht, während seine Punkte gespeichert wurden</translation>
    </message>
    <message>
        <source>points left the chart&apos;s buffer (it was made smaller) before they were saved</source>
        <translation>Punkte sind aus dem Puffer des Diagramms gefallen (er wurde verkleinert), bevor sie gespeichert waren</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>die Datei konnte nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>ChartPlot</name>
    <message>
        <source>Strip chart</source>
        <translation>Verlaufsdiagramm</translation>
    </message>
    <message>
        <source>%1 chart</source>
        <translation>Diagramm %1</translation>
    </message>
</context>
<context>
    <name>ChartSave</name>
    <message>
        <source>Dorv Meter Chart</source>
        <translation>Dorv Meter Diagramm</translation>
    </message>
    <message>
        <source>the PDF could not be started</source>
        <translation>die PDF-Datei konnte nicht begonnen werden</translation>
    </message>
    <message>
        <source>the PDF could not be finished</source>
        <translation>die PDF-Datei konnte nicht abgeschlossen werden</translation>
    </message>
</context>
<context>
    <name>LevelMeter</name>
    <message>
        <source>Meter gauge</source>
        <translation>Zeigerinstrument</translation>
    </message>
    <message>
        <source>ALARM</source>
        <translation>ALARM</translation>
    </message>
    <message>
        <source>ALARM - %1</source>
        <translation>ALARM - %1</translation>
    </message>
</context>
<context>
    <name>MeterPanel</name>
    <message>
        <source>Meter reading</source>
        <translation>Messwert</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>S&amp;ource</source>
        <translation>&amp;Quelle</translation>
    </message>
    <message>
        <source>Na&amp;me</source>
        <translation>N&amp;ame</translation>
    </message>
    <message>
        <source>N&amp;umber</source>
        <translation>N&amp;ummer</translation>
    </message>
    <message>
        <source>&amp;Delta</source>
        <translation>De&amp;lta</translation>
    </message>
    <message>
        <source>M&amp;in</source>
        <translation>M&amp;in</translation>
    </message>
    <message>
        <source>Ma&amp;x</source>
        <translation>Ma&amp;x</translation>
    </message>
    <message>
        <source>Meter Response</source>
        <translation>Anzeigeverhalten</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Averaged</source>
        <translation>Gemittelt</translation>
    </message>
    <message>
        <source>Peak Hold</source>
        <translation>Spitzenwert halten</translation>
    </message>
    <message>
        <source>&amp;Alarm on this meter...</source>
        <translation>&amp;Alarm für diesen Messpunkt...</translation>
    </message>
    <message>
        <source>Averaging On</source>
        <translation>Mittelung ein</translation>
    </message>
    <message>
        <source>Meter gauge</source>
        <translation>Zeigerinstrument</translation>
    </message>
    <message>
        <source>%1 gauge</source>
        <translation>Zeigerinstrument %1</translation>
    </message>
    <message>
        <source>No reading</source>
        <translation>Kein Messwert</translation>
    </message>
    <message>
        <source>radio connection lost</source>
        <translation>Verbindung zum Funkgerät verloren</translation>
    </message>
    <message>
        <source>no data since %1</source>
        <translation>keine Daten seit %1</translation>
    </message>
</context>
<context>
    <name>MonitorConfig</name>
    <message>
        <source>the broker address must read mqtt://[user@]host[:port] or mqtts://[user@]host[:port]</source>
        <translation>die Broker-Adresse muss mqtt://[user@]host[:port] oder mqtts://[user@]host[:port] lauten</translation>
    </message>
    <message>
        <source>no password in the broker address: put it in the settings file (Password or PasswordFile in [Monitor])</source>
        <translation>kein Passwort in der Broker-Adresse: tragen Sie es in die Einstellungsdatei ein (Password oder PasswordFile in [Monitor])</translation>
    </message>
    <message>
        <source>the broker address names no host</source>
        <translation>die Broker-Adresse nennt keinen Host</translation>
    </message>
    <message>
        <source>the broker address has a path, query or fragment</source>
        <translation>die Broker-Adresse enthält einen Pfad, eine Abfrage oder ein Fragment</translation>
    </message>
    <message>
        <source>the broker&apos;s port must be 1 to 65535</source>
        <translation>der Port des Brokers muss zwischen 1 und 65535 liegen</translation>
    </message>
    <message>
        <source>the metrics endpoint must read ADDRESS:PORT with a port from 1 to 65535</source>
        <translation>der Metrik-Endpunkt muss ADRESSE:PORT lauten, mit einem Port von 1 bis 65535</translation>
    </message>
    <message>
        <source>the metrics endpoint&apos;s address must be an IP address (127.0.0.1, 0.0.0.0, ::1, ...)</source>
        <translation>die Adresse des Metrik-Endpunkts muss eine IP-Adresse sein (127.0.0.1, 0.0.0.0, ::1, ...)</translation>
    </message>
    <message>
        <source>the topic prefix must not be empty, hold + or #, or begin or end with /</source>
        <translation>das Topic-Präfix darf nicht leer sein, weder + noch # enthalten und nicht mit / beginnen oder enden</translation>
    </message>
    <message>
        <source>the discovery prefix must not hold + or #, or begin or end with /</source>
        <translation>das Discovery-Präfix darf weder + noch # enthalten und nicht mit / beginnen oder enden</translation>
    </message>
    <message>
        <source>the period must be %1 to %2 ms</source>
        <translation>das Intervall muss %1 bis %2 ms betragen</translation>
    </message>
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>die Passwortdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>PrintText</name>
    <message>
        <source>Error Printing : %1</source>
        <translation>Fehler beim Drucken: %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>About Dorv Meter</source>
        <translation>Über Dorv Meter</translation>
    </message>
    <message>
        <source>&lt;b&gt;Dorv Meter&lt;/b&gt;&lt;br&gt;Live meters of a networked transceiver&lt;br&gt;&lt;br&gt;File version %1&lt;br&gt;Product version %2&lt;br&gt;&lt;br&gt;Licensed under the GNU GPL, version 3 or later.</source>
        <translation>&lt;b&gt;Dorv Meter&lt;/b&gt;&lt;br&gt;Live-Anzeige der Messwerte eines vernetzten Transceivers&lt;br&gt;&lt;br&gt;Dateiversion %1&lt;br&gt;Produktversion %2&lt;br&gt;&lt;br&gt;Lizenziert unter der GNU GPL, Version 3 oder später.</translation>
    </message>
</context>
<context>
    <name>RadioList</name>
    <message>
        <source>%1  (connected)</source>
        <translation>%1  (verbunden)</translation>
    </message>
    <message>
        <source>(connected)</source>
        <translation>(verbunden)</translation>
    </message>
</context>
<context>
    <name>RadioSession</name>
    <message>
        <source>nothing heard from the radio for %1 s</source>
        <translation>seit %1 s nichts vom Funkgerät gehört</translation>
    </message>
</context>
<context>
    <name>ReportWindow</name>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>the printer could not print the document</source>
        <translation>der Drucker konnte das Dokument nicht drucken</translation>
    </message>
</context>
<context>
    <name>SnapshotReport</name>
    <message>
        <source>Radio Model:</source>
        <translation>Modell:</translation>
    </message>
    <message>
        <source>Radio Software Version:</source>
        <translation>Softwareversion:</translation>
    </message>
    <message>
        <source>Radio Callsign:</source>
        <translation>Rufzeichen:</translation>
    </message>
    <message>
        <source>Radio IP:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>Radio Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Radio Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Connected IP:</source>
        <translation>Verbundene IP:</translation>
    </message>
    <message>
        <source>Connected Host:</source>
        <translation>Verbundener Host:</translation>
    </message>
    <message>
        <source>Discovery Version:</source>
        <translation>Discovery-Version:</translation>
    </message>
    <message>
        <source>Meter Readings:</source>
        <translation>Messwerte:</translation>
    </message>
    <message>
        <source>Radio Info:</source>
        <translation>Angaben zum Funkgerät:</translation>
    </message>
    <message>
        <source>Firmware Versions:</source>
        <translation>Firmware-Versionen:</translation>
    </message>
    <message>
        <source>API Version:</source>
        <translation>API-Version:</translation>
    </message>
    <message>
        <source>Discovered Radios:</source>
        <translation>Gefundene Funkgeräte:</translation>
    </message>
    <message>
        <source>Radio: %1</source>
        <translation>Funkgerät: %1</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Momentaufnahme</translation>
    </message>
</context>
<context>
    <name>StationMonitor</name>
    <message>
        <source>cannot listen for scrapes on %1 port %2</source>
        <translation>Abfragen (Scrapes) auf %1 Port %2 können nicht angenommen werden</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>The settings cannot be saved: %1</source>
        <translation>Die Einstellungen können nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Cannot listen for radios on UDP port %1</source>
        <translation>Auf UDP-Port %1 können keine Funkgeräte empfangen werden</translation>
    </message>
    <message>
        <source>Cannot connect to the radio: %1</source>
        <translation>Keine Verbindung zum Funkgerät möglich: %1</translation>
    </message>
    <message>
        <source>No free UDP port for the meter stream (%1 to %2): no readings</source>
        <translation>Kein freier UDP-Port für den Messdatenstrom (%1 bis %2): keine Messwerte</translation>
    </message>
    <message>
        <source>Searching for radios...</source>
        <translation>Suche Funkgeräte...</translation>
    </message>
    <message>
        <source>Connecting to %1...</source>
        <translation>Verbinde mit %1...</translation>
    </message>
    <message>
        <source>Connection lost; waiting for the radio...</source>
        <translation>Verbindung verloren; warte auf das Funkgerät...</translation>
    </message>
    <message>
        <source>Connected. Choose a meter with Source, Name and Number.</source>
        <translation>Verbunden. Messpunkt mit Quelle, Name und Nummer wählen.</translation>
    </message>
    <message>
        <source>Waiting for the radio to describe %1...</source>
        <translation>Warte auf die Beschreibung von %1 durch das Funkgerät...</translation>
    </message>
    <message>
        <source>%1 is not offered by this radio</source>
        <translation>%1 wird von diesem Funkgerät nicht angeboten</translation>
    </message>
    <message>
        <source>No data since %1</source>
        <translation>Keine Daten seit %1</translation>
    </message>
    <message>
        <source>The alarm journal cannot be written: %1</source>
        <translation>Das Alarmprotokoll kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>%1 is not known: the radio has not described its meters (no answer to &quot;sub meter all&quot;)</source>
        <translation>%1 ist nicht bekannt: das Funkgerät hat seine Messpunkte nicht beschrieben (keine Antwort auf &quot;sub meter all&quot;)</translation>
    </message>
</context>
<context>
    <name>TAlarmList</name>
    <message>
        <source>Alarms</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Messpunkt</translation>
    </message>
    <message>
        <source>Watches</source>
        <translation>Überwacht</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Raised</source>
        <translation>Ausgelöst</translation>
    </message>
    <message>
        <source>Cleared</source>
        <translation>Beendet</translation>
    </message>
    <message>
        <source>Acknowledged</source>
        <translation>Quittiert</translation>
    </message>
    <message>
        <source>&amp;Acknowledge</source>
        <translation>&amp;Quittieren</translation>
    </message>
    <message>
        <source>Acknowledge A&amp;ll</source>
        <translation>&amp;Alle quittieren</translation>
    </message>
    <message>
        <source>&amp;Mute Sound</source>
        <translation>Ton &amp;stumm</translation>
    </message>
    <message>
        <source>&amp;Rules...</source>
        <translation>&amp;Regeln...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>%1 (off)</source>
        <translation>%1 (aus)</translation>
    </message>
    <message>
        <source>No alarm rules. Add them with Rules... or Settings &gt; Alarms...</source>
        <translation>Keine Alarmregeln. Legen Sie sie mit Regeln... oder Einstellungen &gt; Alarme... an.</translation>
    </message>
    <message numerus="yes">
        <source>%n alarm(s) waiting for acknowledgement</source>
        <translation>
            <numerusform>%n Alarm wartet auf Quittierung</numerusform>
            <numerusform>%n Alarme warten auf Quittierung</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n alarm(s) acknowledged and still holding</source>
        <translation>
            <numerusform>%n Alarm quittiert und weiterhin aktiv</numerusform>
            <numerusform>%n Alarme quittiert und weiterhin aktiv</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No alarm: %n rule(s) watching</source>
        <translation>
            <numerusform>Kein Alarm: %n Regel überwacht</numerusform>
            <numerusform>Kein Alarm: %n Regeln überwachen</numerusform>
        </translation>
    </message>
    <message>
        <source>S&amp;helve</source>
        <translation>&amp;Zurückstellen</translation>
    </message>
    <message>
        <source>For &amp;15 Minutes</source>
        <translation>Für &amp;15 Minuten</translation>
    </message>
    <message>
        <source>For an &amp;Hour</source>
        <translation>Für eine &amp;Stunde</translation>
    </message>
    <message>
        <source>Until the Program &amp;Ends</source>
        <translation>Bis zum Programm&amp;ende</translation>
    </message>
    <message>
        <source>&amp;Return to Service</source>
        <translation>&amp;Wieder in Betrieb</translation>
    </message>
    <message>
        <source>radio lost</source>
        <translation>Funkgerät verloren</translation>
    </message>
    <message numerus="yes">
        <source>No alarm asking: %n rule(s) shelved</source>
        <translation>
            <numerusform>Kein Alarm fragt: %n Regel zurückgestellt</numerusform>
            <numerusform>Kein Alarm fragt: %n Regeln zurückgestellt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TAlarmRuleDlg</name>
    <message>
        <source>Alarm Rule</source>
        <translation>Alarmregel</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Alarm when the meter falls s&amp;ilent</source>
        <translation>Alarm, wenn der Messpunkt ver&amp;stummt</translation>
    </message>
    <message>
        <source>Soun&amp;d</source>
        <translation>&amp;Ton</translation>
    </message>
    <message>
        <source>&amp;Enabled</source>
        <translation>&amp;Eingeschaltet</translation>
    </message>
    <message>
        <source>S&amp;ource:</source>
        <translation>&amp;Quelle:</translation>
    </message>
    <message>
        <source>Na&amp;me:</source>
        <translation>N&amp;ame:</translation>
    </message>
    <message>
        <source>N&amp;umber:</source>
        <translation>Nu&amp;mmer:</translation>
    </message>
    <message>
        <source>&amp;Above:</source>
        <translation>&amp;Oberhalb:</translation>
    </message>
    <message>
        <source>&amp;Below:</source>
        <translation>&amp;Unterhalb:</translation>
    </message>
    <message>
        <source>Dead&amp;band:</source>
        <translation>&amp;Hysterese:</translation>
    </message>
    <message>
        <source>De&amp;lay (ms):</source>
        <translation>&amp;Verzögerung (ms):</translation>
    </message>
    <message>
        <source>The upper limit</source>
        <translation>Die obere Grenze</translation>
    </message>
    <message>
        <source>The lower limit</source>
        <translation>Die untere Grenze</translation>
    </message>
    <message>
        <source>%1 is not a number: %2</source>
        <translation>%1 ist keine Zahl: %2</translation>
    </message>
    <message>
        <source>The deadband is not a number: %1</source>
        <translation>Die Hysterese ist keine Zahl: %1</translation>
    </message>
    <message>
        <source>The delay is not a whole number of milliseconds: %1</source>
        <translation>Die Verzögerung ist keine ganze Zahl von Millisekunden: %1</translation>
    </message>
    <message>
        <source>The delay can be a day at most.</source>
        <translation>Die Verzögerung darf höchstens einen Tag betragen.</translation>
    </message>
</context>
<context>
    <name>TAlarmsDlg</name>
    <message>
        <source>Alarms</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Messpunkt</translation>
    </message>
    <message>
        <source>Watches</source>
        <translation>Überwacht</translation>
    </message>
    <message>
        <source>Deadband</source>
        <translation>Hysterese</translation>
    </message>
    <message>
        <source>Delay (ms)</source>
        <translation>Verzögerung (ms)</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Eingeschaltet</translation>
    </message>
    <message>
        <source>Alarm rules</source>
        <translation>Alarmregeln</translation>
    </message>
    <message>
        <source>Alarm &amp;rules:</source>
        <translation>Alarm&amp;regeln:</translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation>&amp;Hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Bearbeiten...</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>The rules hold until the program ends, but the settings file could not be written.</source>
        <translation>Die Regeln gelten bis zum Programmende, aber die Einstellungsdatei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Not watched: %1</source>
        <translation>Nicht überwacht: %1</translation>
    </message>
</context>
<context>
    <name>TDiscover</name>
    <message>
        <source>Available Radios</source>
        <translation>Verfügbare Funkgeräte</translation>
    </message>
    <message>
        <source>Available radios</source>
        <translation>Verfügbare Funkgeräte</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Dorv Meter is already connected to %1.</source>
        <translation>Dorv Meter ist bereits mit %1 verbunden.</translation>
    </message>
    <message>
        <source>Connect to %1 instead?</source>
        <translation>Stattdessen mit %1 verbinden?</translation>
    </message>
    <message>
        <source>Switch Radio</source>
        <translation>Funkgerät wechseln</translation>
    </message>
    <message>
        <source>The meters of the radio connected now are unsubscribed and its connection is closed.</source>
        <translation>Die Messwerte des jetzt verbundenen Funkgeräts werden abbestellt und seine Verbindung wird getrennt.</translation>
    </message>
</context>
<context>
    <name>TMain</name>
    <message>
        <source>Connection to the radio lost</source>
        <translation>Verbindung zum Funkgerät verloren</translation>
    </message>
    <message>
        <source>Connected to the radio again</source>
        <translation>Wieder mit dem Funkgerät verbunden</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Connect to Radio...</source>
        <translation>Mit Funkgerät &amp;verbinden...</translation>
    </message>
    <message>
        <source>&amp;New Meter Window</source>
        <translation>&amp;Neues Messfenster</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Settings...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>&amp;Alarms...</source>
        <translation>&amp;Alarme...</translation>
    </message>
    <message>
        <source>Station &amp;Monitoring...</source>
        <translation>&amp;Stationsüberwachung...</translation>
    </message>
    <message>
        <source>&amp;Chart</source>
        <translation>Dia&amp;gramm</translation>
    </message>
    <message>
        <source>Sna&amp;pshot</source>
        <translation>&amp;Momentaufnahme</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Alarms</source>
        <translation>&amp;Alarme</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Op Notes</source>
        <translation>&amp;Betriebshinweise</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über Dorv Meter...</translation>
    </message>
    <message>
        <source>The settings file could not be written (%1); the settings hold until the program ends.</source>
        <translation>Die Einstellungsdatei konnte nicht geschrieben werden (%1); die Einstellungen gelten bis zum Programmende.</translation>
    </message>
    <message>
        <source>Not publishing.</source>
        <translation>Keine Veröffentlichung.</translation>
    </message>
    <message>
        <source>MQTT: waiting for a radio to publish.</source>
        <translation>MQTT: warte auf ein Funkgerät, dessen Messwerte veröffentlicht werden.</translation>
    </message>
    <message>
        <source>MQTT: publishing radio %1 to %2 (%3 messages so far).</source>
        <translation>MQTT: veröffentliche Funkgerät %1 an %2 (bisher %3 Nachrichten).</translation>
    </message>
    <message>
        <source>MQTT: cannot reach %1 yet; trying again.</source>
        <translation>MQTT: %1 noch nicht erreichbar; neuer Versuch folgt.</translation>
    </message>
    <message>
        <source>Prometheus: serving /metrics on port %1.</source>
        <translation>Prometheus: /metrics wird auf Port %1 bereitgestellt.</translation>
    </message>
</context>
<context>
    <name>TMeterWindow</name>
    <message>
        <source>Chart</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>%1 Chart</source>
        <translation>Diagramm %1</translation>
    </message>
    <message>
        <source>Meter Window %1</source>
        <translation>Messfenster %1</translation>
    </message>
</context>
<context>
    <name>TMonitorDlg</name>
    <message>
        <source>Station Monitoring</source>
        <translation>Stationsüberwachung</translation>
    </message>
    <message>
        <source>&amp;Publish the radio&apos;s meters</source>
        <translation>Messwerte des Funkgeräts &amp;veröffentlichen</translation>
    </message>
    <message>
        <source>mqtt://[user@]host[:port], empty for none</source>
        <translation>mqtt://[user@]host[:port], leer für keinen</translation>
    </message>
    <message>
        <source>a file whose first line is the password</source>
        <translation>eine Datei, deren erste Zeile das Passwort ist</translation>
    </message>
    <message>
        <source>empty: no Home Assistant discovery</source>
        <translation>leer: keine Home-Assistant-Discovery</translation>
    </message>
    <message>
        <source>127.0.0.1:9464, empty for none</source>
        <translation>127.0.0.1:9464, leer für keinen</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Publishing now</source>
        <translation>Derzeitige Veröffentlichung</translation>
    </message>
    <message>
        <source>MQTT &amp;broker:</source>
        <translation>MQTT-&amp;Broker:</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Pass&amp;wort:</translation>
    </message>
    <message>
        <source>Password &amp;file:</source>
        <translation>Passwort&amp;datei:</translation>
    </message>
    <message>
        <source>&amp;Topic prefix:</source>
        <translation>&amp;Topic-Präfix:</translation>
    </message>
    <message>
        <source>&amp;Home Assistant prefix:</source>
        <translation>&amp;Home-Assistant-Präfix:</translation>
    </message>
    <message>
        <source>Prometheus &amp;endpoint:</source>
        <translation>Prometheus-&amp;Endpunkt:</translation>
    </message>
    <message>
        <source>Pe&amp;riod:</source>
        <translation>&amp;Intervall:</translation>
    </message>
    <message>
        <source>Give an MQTT broker, a Prometheus endpoint or both.</source>
        <translation>Geben Sie einen MQTT-Broker, einen Prometheus-Endpunkt oder beides an.</translation>
    </message>
</context>
<context>
    <name>TOpNotes</name>
    <message>
        <source>Op Notes</source>
        <translation>Betriebshinweise</translation>
    </message>
    <message>
        <source>Operating notes</source>
        <translation>Betriebshinweise</translation>
    </message>
</context>
<context>
    <name>TPlot</name>
    <message>
        <source>PNG image (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>PDF-Dokument (*.pdf)</translation>
    </message>
    <message>
        <source>CSV, points in view (*.csv)</source>
        <translation>CSV, sichtbare Punkte (*.csv)</translation>
    </message>
    <message>
        <source>CSV, whole buffer (*.csv)</source>
        <translation>CSV, gesamter Puffer (*.csv)</translation>
    </message>
    <message>
        <source>Dorv Meter %1 Chart</source>
        <translation>Dorv Meter %1 Diagramm</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Auto Scroll</source>
        <translation>Automatisch rollen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>%1 d %2 h %3 m </source>
        <translation>%1 d %2 h %3 min </translation>
    </message>
    <message>
        <source>%1 MB (limited)</source>
        <translation>%1 MB (begrenzt)</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Update Interval: %1 ms      Buffer Size: %2        Buffer Time: %3</source>
        <translation>Abtastintervall: %1 ms      Puffergröße: %2        Pufferzeit: %3</translation>
    </message>
    <message>
        <source>Samples/Sec: %1</source>
        <translation>Werte/s: %1</translation>
    </message>
    <message>
        <source>Auto Scroll: ON</source>
        <translation>Auto-Rollen: EIN</translation>
    </message>
    <message>
        <source>Auto Scroll: OFF</source>
        <translation>Auto-Rollen: AUS</translation>
    </message>
    <message>
        <source>Dorv Meter Chart</source>
        <translation>Dorv Meter Diagramm</translation>
    </message>
    <message>
        <source>the printer could not be started</source>
        <translation>der Drucker konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>the printer could not finish the page</source>
        <translation>der Drucker konnte die Seite nicht abschließen</translation>
    </message>
    <message>
        <source>Error Printing : %1</source>
        <translation>Fehler beim Drucken: %1</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>%1 ends in none of .png, .pdf and .csv.
Save it as %2 named %3?</source>
        <translation>%1 endet weder auf .png noch auf .pdf oder .csv.
Als %2 unter dem Namen %3 speichern?</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Error Saving : %1: %2</source>
        <translation>Fehler beim Speichern: %1: %2</translation>
    </message>
    <message>
        <source>Saving %1 ...</source>
        <translation>Speichere %1 ...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No data: the trace breaks until values come again</source>
        <translation>Keine Daten: die Kurve setzt aus, bis wieder Werte kommen</translation>
    </message>
</context>
<context>
    <name>TPlotDlg</name>
    <message>
        <source>Dorv Meter Plot Settings</source>
        <translation>Dorv Meter Diagrammeinstellungen</translation>
    </message>
    <message>
        <source>Update Interval</source>
        <translation>Abtastintervall</translation>
    </message>
    <message>
        <source>Buffer MB:</source>
        <translation>Puffer MB:</translation>
    </message>
    <message>
        <source>Trace Color:</source>
        <translation>Kurvenfarbe:</translation>
    </message>
    <message>
        <source>Buffer MB</source>
        <translation>Puffer MB</translation>
    </message>
    <message>
        <source>Trace Color</source>
        <translation>Kurvenfarbe</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>1 sec</source>
        <translation>1 s</translation>
    </message>
    <message>
        <source>500 ms</source>
        <translation>500 ms</translation>
    </message>
    <message>
        <source>250 ms</source>
        <translation>250 ms</translation>
    </message>
    <message>
        <source>100 ms</source>
        <translation>100 ms</translation>
    </message>
    <message>
        <source>50 ms</source>
        <translation>50 ms</translation>
    </message>
    <message>
        <source>25 ms</source>
        <translation>25 ms</translation>
    </message>
    <message>
        <source>10 ms</source>
        <translation>10 ms</translation>
    </message>
</context>
<context>
    <name>TSetupDlg</name>
    <message>
        <source>Dorv Meter Settings</source>
        <translation>Dorv Meter Einstellungen</translation>
    </message>
    <message>
        <source>Meter </source>
        <translation>Anzeige </translation>
    </message>
    <message>
        <source>Response</source>
        <translation>Anzeigeverhalten</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Averaged</source>
        <translation>Gemittelt</translation>
    </message>
    <message>
        <source>Peak Hold</source>
        <translation>Spitze</translation>
    </message>
    <message>
        <source>Average Points:</source>
        <translation>Mittelungswerte:</translation>
    </message>
    <message>
        <source>Peak Hold Sec: </source>
        <translation>Spitze halten (s): </translation>
    </message>
    <message>
        <source>Decimal Points:</source>
        <translation>Nachkommastellen:</translation>
    </message>
    <message>
        <source>Meter Font Size:</source>
        <translation>Schriftgröße Anzeige:</translation>
    </message>
    <message>
        <source>Radio Discovery</source>
        <translation>Funkgerätesuche</translation>
    </message>
    <message>
        <source>Connect First Found</source>
        <translation>Erstes verbinden</translation>
    </message>
    <message>
        <source>Always On Top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Enable Strip Chart</source>
        <translation>Verlaufsdiagramm einschalten</translation>
    </message>
    <message>
        <source>&amp;Colours:</source>
        <translation>&amp;Farben:</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TSnapShot</name>
    <message>
        <source>Dorv Meter Snapshot</source>
        <translation>Dorv Meter Momentaufnahme</translation>
    </message>
    <message>
        <source>Snapshot report</source>
        <translation>Bericht der Momentaufnahme</translation>
    </message>
    <message>
        <source>Dorv Meter Report %1</source>
        <translation>Dorv Meter Bericht %1</translation>
    </message>
</context>
</TS>
